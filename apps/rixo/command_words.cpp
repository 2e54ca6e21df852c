/*
 * Reads a list of words from left to right into options, occurrences and operands, and stops at
 * the first word that breaks a rule. Each option is looked up in the caller's table and its value
 * checked before it is stored, so the accessors of CommandWords can hand values out without
 * checking them again. RequestWords goes the other way and builds a list that this reader splits
 * into the same options and operands. WholeNumber and PrintableText are the checks underneath,
 * open to other code too.
 */
#include "apps/rixo/command_words.h"

#include <algorithm>
#include <charconv>

namespace rixo {

namespace {

// The pointer leads into the caller's table and is good only as long as that is.
const OptionRule* RuleFor(std::string_view name, std::span<const OptionRule> rules) {
  const auto it = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == name; });
  return it == rules.end() ? nullptr : &*it;
}

// Lines of such text: tabs, and LF or CR LF at their ends.
bool PrintableLines(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 32 && c != '\t' && c != '\n' && c != '\r') || byte == 127;
  });
}

// The rule's own wording wins over the range: --wait gives "--wait takes whole seconds, 1 to
// 3600", while a number rule without it, from 1 to 10, gives "takes a whole number from 1 to 10".
std::string Takes(const OptionRule& rule) {
  if (!rule.says.empty()) return std::string(rule.name) + " takes " + std::string(rule.says);
  if (rule.kind == OptionRule::Kind::kNumber)
    return std::string(rule.name) + " takes a whole number from " + std::to_string(rule.least) + " to " +
           std::to_string(rule.most);
  return std::string(rule.name) + " takes a text of " + std::to_string(rule.least) + " to " +
         std::to_string(rule.most) + " bytes without control characters";
}

// Empty when the value is of the rule.
std::string CheckValue(const OptionRule& rule, std::string_view value) {
  if (rule.kind == OptionRule::Kind::kNumber)
    return WholeNumber(value, rule.least, rule.most) ? "" : Takes(rule) + ": " + std::string(value);
  // Text limits count bytes, not characters, so a letter that takes two bytes in UTF-8 counts
  // twice.
  const auto size = static_cast<std::int64_t>(value.size());
  if (size < rule.least || size > rule.most || !(rule.lines ? PrintableLines(value) : PrintableText(value)))
    return Takes(rule);
  return "";
}

}  // namespace

// A flag is stored with no values, so asking for its text gives the fallback; Has tells whether it
// was given.
std::string CommandWords::Text(std::string_view name, std::string fallback) const {
  const auto it = options.find(name);
  return it == options.end() || it->second.empty() ? fallback : it->second.back();
}

std::int64_t CommandWords::Number(std::string_view name, std::int64_t fallback) const {
  const auto it = options.find(name);
  if (it == options.end() || it->second.empty()) return fallback;
  return WholeNumber(it->second.back(), INT64_MIN, INT64_MAX).value_or(fallback);
}

const std::vector<std::string>& CommandWords::All(std::string_view name) const {
  // Static, so that the reference returned for an absent option stays valid.
  static const std::vector<std::string> kNone;
  const auto it = options.find(name);
  return it == options.end() ? kNone : it->second;
}

CommandWords ReadCommandWords(const std::vector<std::string>& words, std::span<const OptionRule> rules) {
  CommandWords read;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || !word.starts_with("--")) {
      read.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    // Without an equals sign the position is npos and substr takes the whole word.
    const std::string name = word.substr(0, equals);
    const OptionRule* rule = RuleFor(name, rules);
    if (!rule) return {{}, {}, {}, "unknown option " + name};
    // Has must be asked before the next line, whose operator[] creates the entry; the other way
    // round, a first use would count as a second.
    if (read.Has(name) && !rule->repeats) return {{}, {}, {}, name + " is given twice"};
    std::vector<std::string>& values = read.options[name];
    if (rule->kind == OptionRule::Kind::kFlag) {
      if (equals != std::string::npos) return {{}, {}, {}, name + " takes no value"};
      read.occurrences[name].emplace_back();
      continue;
    }
    if (equals == std::string::npos && i + 1 >= words.size()) return {{}, {}, {}, name + " needs a value"};
    // "--subject=" gives an empty value, which CheckValue lets through only where the rule's least
    // is 0.
    const std::string value = equals == std::string::npos ? words[++i] : word.substr(equals + 1);
    if (std::string problem = CheckValue(*rule, value); !problem.empty()) return {{}, {}, {}, problem};
    values.push_back(value);
    std::vector<std::string>& occurrence = read.occurrences[name].emplace_back(1, value);
    // The extra word joins the occurrence only: after "--to Ann 5551234", All gives Ann and the
    // occurrence holds both words.
    if (rule->alsoNext && i + 1 < words.size() && rule->alsoNext(words[i + 1])) occurrence.push_back(words[++i]);
  }
  return read;
}

std::optional<std::int64_t> WholeNumber(std::string_view text, std::int64_t least, std::int64_t most) {
  std::int64_t value = 0;
  // from_chars takes a leading minus but no plus and no blanks: nothing else passes.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses "12x", the error test a number too large for 64 bits.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least || value > most)
    return std::nullopt;
  return value;
}

bool PrintableText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 128 up would be negative and count as control characters;
    // the cast lets accented text through.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
}

std::vector<std::string> RequestWords(const std::vector<std::pair<std::string, std::string>>& options,
                                      const std::vector<std::string>& operands) {
  std::vector<std::string> words;
  for (const auto& [name, value] : options) words.insert(words.end(), {name, value});
  // Added even without operands, so that a file name beginning with "--" is not read as an option.
  words.push_back("--");
  words.insert(words.end(), operands.begin(), operands.end());
  return words;
}

}  // namespace rixo
