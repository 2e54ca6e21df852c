#pragma once
// The one checked reading of a sub-command's words, in the shell and on the
// workstation alike: options by a table of rules, anywhere among the words
// until "--", every value checked against its rule, and the operands. A
// value is always the next word, whatever it looks like, so that a name
// such as "--wait" given to --to stays a name.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rixo {

struct OptionRule {
  enum class Kind { kFlag, kText, kNumber };
  std::string_view name;  // "--wait"
  Kind kind = Kind::kText;
  // kNumber: the smallest and largest value; kText: the fewest and most bytes.
  std::int64_t least = 0, most = 0;
  bool repeats = false;
  // What the value is, for the refusal: "--wait takes " + says.
  std::string_view says = "";
  // A text option that takes the word after its value too when this holds
  // for that word (--to NAME NUMBER); kept in the same occurrence.
  bool (*alsoNext)(std::string_view word) = nullptr;
  // kText: line ends and tabs are part of the text (a cover sheet's note).
  bool lines = false;
};

struct CommandWords {
  std::map<std::string, std::vector<std::string>, std::less<>> options;  // by name, values in order
  // By name, each occurrence's words in order: its value, and the word
  // alsoNext took after it.
  std::map<std::string, std::vector<std::vector<std::string>>, std::less<>> occurrences;
  std::vector<std::string> operands;
  std::string error;  // one line, when the words are not of the rules

  bool Has(std::string_view name) const { return options.find(name) != options.end(); }
  // The last value given, or fallback.
  std::string Text(std::string_view name, std::string fallback = "") const;
  // A number option's value, checked when it was read.
  std::int64_t Number(std::string_view name, std::int64_t fallback) const;
  const std::vector<std::string>& All(std::string_view name) const;
};

CommandWords ReadCommandWords(const std::vector<std::string>& words, std::span<const OptionRule> rules);

// A whole decimal number from least to most, nothing before or after it.
std::optional<std::int64_t> WholeNumber(std::string_view text, std::int64_t least, std::int64_t most);

// A text with no control characters (bytes below 32, and 127).
bool PrintableText(std::string_view text);

// The words a request carries: options as given, then "--" and the operands.
std::vector<std::string> RequestWords(const std::vector<std::pair<std::string, std::string>>& options,
                                      const std::vector<std::string>& operands);

}  // namespace rixo
