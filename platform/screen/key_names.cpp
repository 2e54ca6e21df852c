/*
 * Turns written key names into two-byte key texts and back again. ParseKeyScript cuts a script
 * into quoted texts and blank-separated tokens; AddToken tries a token as Idle, a name, a byte
 * form and last a single character, and throws when none fits. KeyFromName and KeyName read the
 * same two tables in opposite directions, so a key added to kNamed is known both ways. Nothing is
 * kept between calls.
 */
#include "platform/screen/key_names.h"

#include <array>
#include <cctype>

#include "platform/text/cp437.h"

namespace screen {

namespace {

using pc::CharKey;
using pc::ExtendedKey;
namespace scan = pc::scan;

struct NamedKey {
  std::string_view name;
  pc::KeyText key;
};

// The count has to match the list: a larger one would leave entries with an empty name, and
// KeyFromName would then match an empty name. F10 and the alternative spellings are handled
// outside the table, F10 in both directions.
constexpr std::array<NamedKey, 28> kNamed = {{
    {"Enter", pc::kEnter},
    {"Esc", pc::kEsc},
    {"Tab", pc::kTab},
    {"Backspace", pc::kBackspace},
    {"Space", pc::kSpace},
    {"Up", ExtendedKey(scan::Up)},
    {"Down", ExtendedKey(scan::Down)},
    {"Left", ExtendedKey(scan::Left)},
    {"Right", ExtendedKey(scan::Right)},
    {"Home", ExtendedKey(scan::Home)},
    {"End", ExtendedKey(scan::End)},
    {"PgUp", ExtendedKey(scan::PgUp)},
    {"PgDn", ExtendedKey(scan::PgDn)},
    {"Ins", ExtendedKey(scan::Ins)},
    {"Del", ExtendedKey(scan::Del)},
    {"Ctrl-Left", ExtendedKey(scan::CtrlLeft)},
    {"Ctrl-Right", ExtendedKey(scan::CtrlRight)},
    {"Ctrl-PgUp", ExtendedKey(scan::CtrlPgUp)},
    {"Ctrl-PgDn", ExtendedKey(scan::CtrlPgDn)},
    {"F1", ExtendedKey(scan::F1)},
    {"F2", ExtendedKey(scan::F2)},
    {"F3", ExtendedKey(scan::F3)},
    {"F4", ExtendedKey(scan::F4)},
    {"F5", ExtendedKey(scan::F5)},
    {"F6", ExtendedKey(scan::F6)},
    {"F7", ExtendedKey(scan::F7)},
    {"F8", ExtendedKey(scan::F8)},
    {"F9", ExtendedKey(scan::F9)},
}};

// The PC scan codes of the letter keys, A to Z.
constexpr std::array<std::uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter for bytes above 127, as in UTF-8 text: tolower is undefined for a negative
    // char.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// "Alt-X" or "Ctrl-Y": the letter after the prefix, upper case.
std::optional<char> PrefixedLetter(std::string_view name, std::string_view prefix) {
  // Exactly one character may follow the prefix, so "Ctrl-Left" is no letter form. The result is
  // used as an index after subtracting 'A', hence the letter test and the upper case below.
  if (name.size() != prefix.size() + 1 || !SameName(name.substr(0, prefix.size()), prefix)) return std::nullopt;
  const unsigned char c = static_cast<unsigned char>(name.back());
  if (!std::isalpha(c)) return std::nullopt;
  return static_cast<char>(std::toupper(c));
}

// "#13" or "#27#72".
std::optional<pc::KeyText> ByteForm(std::string_view token) {
  // The second byte stays 0 when only one is written: "#13" gives 13 and 0, "#27#72" gives 27 and
  // 72.
  int bytes[2] = {0, 0};
  int count = 0;
  std::size_t at = 0;
  while (at < token.size()) {
    if (token[at] != '#' || count == 2) return std::nullopt;
    ++at;
    int value = 0;
    std::size_t digits = 0;
    while (at < token.size() && std::isdigit(static_cast<unsigned char>(token[at]))) {
      value = value * 10 + (token[at++] - '0');
      // Checked after each digit, so value never goes beyond 2559 (255 * 10 + 9) and a long run of
      // digits cannot overflow.
      if (value > 255) return std::nullopt;
      ++digits;
    }
    // A bare "#" is refused here, which lets AddToken go on to read it as the character itself.
    if (digits == 0) return std::nullopt;
    bytes[count++] = value;
  }
  if (count == 0) return std::nullopt;
  return pc::MakeKey(static_cast<char>(bytes[0]), static_cast<char>(bytes[1]));
}

// The text inside quotes starting at script[at] (a '"'); at moves past the
// closing quote.
std::string Quoted(std::string_view script, std::size_t& at) {
  std::string text;
  ++at;
  while (at < script.size() && script[at] != '"') {
    // A backslash makes the next character literal, whatever it is: \" does not close the text,
    // and \n gives the letter n, not a line end.
    if (script[at] == '\\' && at + 1 < script.size()) ++at;
    text.push_back(script[at++]);
  }
  if (at >= script.size()) throw std::invalid_argument("key script: unclosed quote");
  ++at;
  return text;
}

void AddToken(std::string_view token, std::vector<ScriptStep>& steps) {
  if (SameName(token, "Idle")) {
    steps.push_back(std::nullopt);
    return;
  }
  if (auto key = KeyFromName(token)) {
    steps.push_back(*key);
    return;
  }
  if (auto key = ByteForm(token)) {
    steps.push_back(*key);
    return;
  }
  std::size_t at = 0;
  // The character must fill the whole token. "yn" decodes y but stops at 1 of 2 bytes, so it is
  // reported as unknown rather than typed as two keys.
  const std::optional<char32_t> c = text::DecodeUtf8(token, at);
  if (c && at == token.size()) {
    if (auto b = text::UnicodeToCp437(*c)) {
      steps.push_back(CharKey(static_cast<char>(*b)));
      return;
    }
  }
  throw std::invalid_argument("key script: unknown key " + std::string(token));
}

}  // namespace

std::optional<pc::KeyText> KeyFromName(std::string_view name) {
  for (const NamedKey& named : kNamed) {
    if (SameName(name, named.name)) return named.key;
  }
  if (SameName(name, "F10")) return ExtendedKey(scan::F10);
  if (SameName(name, "Escape")) return pc::kEsc;
  if (SameName(name, "BS")) return pc::kBackspace;
  // For "Alt-X" the letter is entry 23 of the table, scan code 45. Ctrl-letters need no table:
  // "Ctrl-C" is character 3.
  if (auto letter = PrefixedLetter(name, "Alt-")) return ExtendedKey(kLetterScan[*letter - 'A']);
  if (auto letter = PrefixedLetter(name, "Ctrl-")) return CharKey(static_cast<char>(*letter - 'A' + 1));
  return std::nullopt;
}

std::vector<ScriptStep> ParseKeyScript(std::string_view script) {
  std::vector<ScriptStep> steps;
  std::size_t at = 0;
  while (at < script.size()) {
    if (std::isspace(static_cast<unsigned char>(script[at]))) {
      ++at;
    } else if (script[at] == '"' && at + 1 < script.size()) {
      // Quoted moves past the closing quote, and no blank is needed after it: "ab"Enter gives a, b
      // and Enter. A quote that is the last character of the script does not come here; it is read
      // as a token, the quote key.
      for (const pc::KeyText& key : TextKeys(Quoted(script, at))) steps.push_back(key);
    } else {
      const std::size_t start = at;
      while (at < script.size() && !std::isspace(static_cast<unsigned char>(script[at]))) ++at;
      AddToken(script.substr(start, at - start), steps);
    }
  }
  return steps;
}

std::vector<pc::KeyText> TextKeys(std::string_view text) {
  std::vector<pc::KeyText> keys;
  for (char c : ::text::Utf8ToCp437(text)) {
    // Each of the two is an Enter of its own, so a CR LF pair gives two keys here, unlike in
    // KeyStreamDecoder.
    if (c == '\n' || c == '\r') {
      keys.push_back(pc::kEnter);
    } else {
      keys.push_back(CharKey(c));
    }
  }
  return keys;
}

std::string KeyName(const pc::KeyText& key) {
  // At counts from 1. A text of one byte is shown with one number, which keeps it apart from a
  // two-byte key ending in 0.
  if (key.Size() != 2) return key.Size() == 0 ? "(none)" : "#" + std::to_string(static_cast<unsigned char>(key.At(1)));
  // The names come before the general forms, so a control character listed in kNamed gets its name
  // and not that of a Ctrl-letter.
  for (const NamedKey& named : kNamed) {
    if (named.key == key) return std::string(named.name);
  }
  const auto first = static_cast<unsigned char>(key.At(1));
  const auto second = static_cast<unsigned char>(key.At(2));
  if (first == pc::kExtended && second == scan::F10) return "F10";
  if (first == pc::kExtended) {
    for (std::size_t i = 0; i < kLetterScan.size(); ++i) {
      if (kLetterScan[i] == second) return std::string("Alt-") + static_cast<char>('A' + i);
    }
  }
  if (second == 0 && first >= 1 && first <= 26) return std::string("Ctrl-") + static_cast<char>('A' + first - 1);
  if (second == 0 && first > 32) return text::Cp437ToUtf8(std::string(1, static_cast<char>(first)));
  // The same form ByteForm reads, so the result can be put back into a script.
  return "#" + std::to_string(first) + "#" + std::to_string(second);
}

}  // namespace screen
