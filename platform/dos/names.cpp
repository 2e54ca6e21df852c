/*
 * Splits DOS names at their first dot, then tests, cuts or pads the two halves. Matching puts both
 * name and pattern through FcbForm, so it only compares fixed positions. CutTo83 does not
 * validate: its result can still fail IsValid83.
 */
#include "platform/dos/names.h"
#include "platform/text/upper_case.h"

#include <algorithm>
#include <cstring>

namespace dos {

namespace {

constexpr std::string_view kForbidden = "\"*+,./:;<=>?[\\]|";

struct Split {
  std::string_view base, ext;
  bool twoDots = false;
};

Split SplitName(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}, false};
  Split s{name.substr(0, dot), name.substr(dot + 1), false};
  // A second dot stays inside ext: "A.B.C" splits into "A" and "B.C" with twoDots set, which only
  // IsValid83 looks at.
  s.twoDots = s.ext.find('.') != std::string_view::npos;
  return s;
}

// One part of the FCB form: "*" fills the rest of the part with "?".
std::string FcbPart(std::string_view part, std::size_t width) {
  std::string out;
  for (char c : part) {
    if (out.size() == width) break;
    if (c == '*') {
      out.append(width - out.size(), '?');
      break;
    }
    out += c;
  }
  out.append(width - out.size(), ' ');
  return UpperText(out);
}

}  // namespace

std::string UpperText(std::string_view text) { return text::UpperCase(text); }

bool IsNameChar(char c, bool allowWildcards) {
  // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters.
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20) return false;
  if (allowWildcards && (c == '*' || c == '?')) return true;
  return kForbidden.find(c) == std::string_view::npos;
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool IsValid83(std::string_view name) {
  const Split s = SplitName(name);
  if (s.twoDots || s.base.empty() || s.base.size() > 8 || s.ext.size() > 3) return false;
  // "A." splits just like "A", so only the last character tells them apart. The base is not empty
  // here, so back() is valid.
  if (name.back() == '.') return false;
  auto ok = [](std::string_view part) { return std::all_of(part.begin(), part.end(), [](char c) { return IsNameChar(c); }); };
  return ok(s.base) && ok(s.ext);
}

std::string CutTo83(std::string_view component) {
  const auto dot = component.find('.');
  if (dot == std::string_view::npos) return UpperText(component.substr(0, 8));
  const std::string_view base = component.substr(0, dot);
  const std::string_view ext = component.substr(dot + 1);
  std::string out = UpperText(base.substr(0, 8));
  if (!ext.empty()) out += "." + UpperText(ext.substr(0, 3));
  return out;
}

std::string FcbForm(std::string_view name) {
  // Splitting at the dot would leave these two an empty base.
  if (name == "." || name == "..") return std::string(name) + std::string(11 - name.size(), ' ');
  const Split s = SplitName(name);
  return FcbPart(s.base, 8) + FcbPart(s.ext, 3);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  const std::string n = FcbForm(name);
  const std::string p = FcbForm(pattern);
  // A "?" also takes a blank: "A?.TXT" matches "A.TXT", whose second position is padding.
  for (std::size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

}  // namespace dos
