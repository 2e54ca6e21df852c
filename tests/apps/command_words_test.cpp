/*
 * Checks how the words of a command line are sorted into options, values and operands, and how
 * whole numbers are read. The tests pass ReadCommandWords a list of words with the rule table
 * kRules, look at the error first, and then at what was read. One test also uses the real rules of
 * the send command, which it gets from FindCommand.
 */
#include "apps/rixo/command_words.h"

#include "apps/rixo/commands.h"

#include <gtest/gtest.h>

namespace rixo {
namespace {

using Kind = OptionRule::Kind;

// The two numbers of a rule bound the value of a number but the length in bytes of a text. The
// first flag lets an option be repeated, the function decides whether the word after the value
// belongs to it too, and the last flag admits line ends and tabs.
const OptionRule kRules[] = {
    {"--wait", Kind::kNumber, 1, 3600, false, "whole seconds, 1 to 3600"},
    {"--to", Kind::kText, 1, 31},
    {"--drive", Kind::kText, 3, 4096, true},
    {"--quiet", Kind::kFlag},
    {"--pair", Kind::kText, 1, 31, true, "", [](std::string_view next) { return next.starts_with("0"); }},
    {"--note", Kind::kText, 0, 99, false, "", nullptr, true},
};

TEST(CommandWords, OptionsAnywhereUntilTheEndMarkAndValuesAsTheyAre) {
  const CommandWords read =
      ReadCommandWords({"0201", "--to", "--wait", "--drive", "C=/a", "--wait=5", "--drive", "D=/b", "--quiet", "--",
                        "--to", "file.pdf"},
                       kRules);
  ASSERT_EQ(read.error, "");
  // A value is the next word, however it looks: a name "--wait" stays a name.
  EXPECT_EQ(read.Text("--to"), "--wait");
  EXPECT_EQ(read.Number("--wait", 30), 5);
  EXPECT_EQ(read.All("--drive"), (std::vector<std::string>{"C=/a", "D=/b"}));
  EXPECT_TRUE(read.Has("--quiet"));
  EXPECT_EQ(read.operands, (std::vector<std::string>{"0201", "--to", "file.pdf"}));
  // An option that was not given yields the caller's fallback.
  EXPECT_EQ(ReadCommandWords({}, kRules).Number("--wait", 30), 30);
}

// "0201" begins with 0 and so joins "Smith", while "file" does not and becomes an operand. "Lee"
// is the last word, so there is no next word to ask about.
TEST(CommandWords, AnOptionMayTakeTheWordAfterItsValueAsItsRuleSays) {
  const CommandWords read = ReadCommandWords({"--pair", "Smith", "0201", "--pair", "Jones", "file", "--pair", "Lee"}, kRules);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.occurrences.at("--pair"),
            (std::vector<std::vector<std::string>>{{"Smith", "0201"}, {"Jones"}, {"Lee"}}));
  EXPECT_EQ(read.operands, (std::vector<std::string>{"file"}));
}

TEST(CommandWords, EveryBadWordIsOneLine) {
  struct Case {
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {{"--frob"}, "unknown option --frob"},
      {{"--wait"}, "--wait needs a value"},
      {{"--wait", "99999999999999999999"}, "--wait takes whole seconds, 1 to 3600: 99999999999999999999"},
      {{"--wait", "abc"}, "--wait takes whole seconds, 1 to 3600: abc"},
      {{"--wait", " 5"}, "--wait takes whole seconds, 1 to 3600:  5"},
      {{"--wait", "0"}, "--wait takes whole seconds, 1 to 3600: 0"},
      {{"--wait", "1", "--wait", "2"}, "--wait is given twice"},
      {{"--to", std::string(32, 'x')}, "--to takes a text of 1 to 31 bytes without control characters"},
      {{"--to", "a\nb"}, "--to takes a text of 1 to 31 bytes without control characters"},
      {{"--quiet=yes"}, "--quiet takes no value"},
      {{"--note", "bell\a"}, "--note takes a text of 0 to 99 bytes without control characters"},
  };
  for (const Case& c : cases) {
    const CommandWords read = ReadCommandWords(c.words, kRules);
    EXPECT_EQ(read.error, c.error) << c.words[0];
    // A refused line yields no operands, so a caller cannot act on half of it.
    EXPECT_TRUE(read.operands.empty());
  }
}

// A note of several lines, as `--note "$(cat note.txt)"` gives it.
TEST(CommandWords, ATextOfLinesKeepsItsLineEndsAndTabs) {
  const std::string note = "Dear all,\r\n\tprices hold.\nRegards";
  EXPECT_EQ(ReadCommandWords({"--note", note}, kRules).Text("--note"), note);
  const CommandWords send = ReadCommandWords({"--note", note, "0201", "offer.pdf"}, FindCommand("send")->options);
  EXPECT_EQ(send.error, "");
  EXPECT_EQ(send.Text("--note"), note);
  // A subject stays a single line, though the same command takes a note of several.
  EXPECT_NE(ReadCommandWords({"--subject", "two\nlines"}, FindCommand("send")->options).error, "");
}

TEST(CommandWords, WholeNumbersAreCheckedToTheLastCharacter) {
  EXPECT_EQ(WholeNumber("4294967295", 1, UINT32_MAX), 4294967295);
  // The first is one more than the greatest allowed value, and the last is a full-width digit,
  // which is several bytes in UTF-8 and no ASCII digit.
  for (const char* bad : {"4294967296", "", "-1", "+1", "1x", "0x10", "１"})
    EXPECT_FALSE(WholeNumber(bad, 1, UINT32_MAX)) << bad;
}

}  // namespace
}  // namespace rixo
