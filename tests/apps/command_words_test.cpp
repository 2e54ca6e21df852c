#include "apps/rixo/command_words.h"

#include <gtest/gtest.h>

namespace rixo {
namespace {

using Kind = OptionRule::Kind;

const OptionRule kRules[] = {
    {"--wait", Kind::kNumber, 1, 3600, false, "whole seconds, 1 to 3600"},
    {"--to", Kind::kText, 1, 31},
    {"--drive", Kind::kText, 3, 4096, true},
    {"--quiet", Kind::kFlag},
    {"--note", Kind::kLines, 0, 2000},
    {"--pair", Kind::kText, 1, 31, true, "", [](std::string_view next) { return next.starts_with("0"); }},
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
  EXPECT_EQ(ReadCommandWords({}, kRules).Number("--wait", 30), 30);
}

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
      {{"--note", "a\x1b[2Jb"},
       "--note takes a text of 0 to 2000 bytes without control characters other than line ends and tabs"},
  };
  for (const Case& c : cases) {
    const CommandWords read = ReadCommandWords(c.words, kRules);
    EXPECT_EQ(read.error, c.error) << c.words[0];
    EXPECT_TRUE(read.operands.empty());
  }
}

TEST(CommandWords, ANoteMayHoldLineEndsAndTabs) {
  const CommandWords read = ReadCommandWords({"--note", "Dear Anna,\r\n\tsee below.\nBen"}, kRules);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.Text("--note"), "Dear Anna,\r\n\tsee below.\nBen");
}

TEST(CommandWords, WholeNumbersAreCheckedToTheLastCharacter) {
  EXPECT_EQ(WholeNumber("4294967295", 1, UINT32_MAX), 4294967295);
  for (const char* bad : {"4294967296", "", "-1", "+1", "1x", "0x10", "１"})
    EXPECT_FALSE(WholeNumber(bad, 1, UINT32_MAX)) << bad;
}

}  // namespace
}  // namespace rixo
