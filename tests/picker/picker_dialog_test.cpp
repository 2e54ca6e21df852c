// The file picker in the headless environment: keys in, the chosen name,
// the screen and the log out.
#include <gtest/gtest.h>

#include <string>

#include "picker/file_picker.h"
#include "platform/rtl/rtl.h"
#include "tests/support/dialog_pc.h"

namespace picker {
namespace {

using support::DialogPc;

struct Picked {
  std::string directory, name, pattern;
  bool keyCleared;
};

class PickerTest : public ::testing::Test {
 protected:
  Picked Pick(std::string_view script, std::string_view pattern = "*.PCX", std::uint8_t createMode = 0,
              std::string_view directory = "C:\\FAX\\DOC") {
    pc::CountedString<255> dir = directory, name, pat = pattern;
    pc::KeyText key = pc::kEnter;
    const PickerContext context = frontend::PickerContextOf(pc_.Data());
    pc_.Run([&] { PickFile(context, dir, name, pat, key, "Search", createMode); }, script);
    return {dir.Str(), name.Str(), pat.Str(), key == pc::kNoKey};
  }
  void Docs(std::initializer_list<const char*> names) {
    for (const char* n : names) pc_.MakeFile(std::string("C:\\FAX\\DOC\\") + n);
  }

  DialogPc pc_;
};

TEST_F(PickerTest, FileIsListedAndReturnedByItsBaseName) {
  Docs({"LETTER.PCX", "MEMO.PCX", "README.TXT"});
  const Picked picked = Pick("Down Enter");
  EXPECT_EQ(picked.name, "LETTER");
  EXPECT_EQ(picked.directory, "C:\\FAX\\DOC\\");
  EXPECT_EQ(picked.pattern, "*.PCX");
  EXPECT_TRUE(picked.keyCleared);
  const std::string list = pc_.LastScreenWith("Files");
  EXPECT_NE(list.find("*.PCX"), std::string::npos);
  EXPECT_NE(list.find("LETTER"), std::string::npos);
  EXPECT_NE(list.find("MEMO"), std::string::npos);
  EXPECT_EQ(list.find("README"), std::string::npos);
}

TEST_F(PickerTest, FirstEntryOpensTheFileTypesAndTheListFollowsTheNewPattern) {
  Docs({"LETTER.PCX", "README.TXT", "NOTE"});
  Picked picked = Pick("Enter Right Enter Down Enter");
  EXPECT_EQ(picked.name, "README");
  EXPECT_EQ(picked.pattern, "*.TXT");
  EXPECT_TRUE(pc_.Showed("*.PCX     *.TXT     *."));
  // A file without extension keeps its whole name.
  picked = Pick("Enter Right Right Enter Down Enter");
  EXPECT_EQ(picked.name, "NOTE");
  EXPECT_EQ(picked.pattern, "*.");
}

TEST_F(PickerTest, EscapeCancelsWithEmptyNameAndDirectory) {
  Docs({"LETTER.PCX"});
  const Picked picked = Pick("Down Esc");
  EXPECT_EQ(picked.name, "");
  EXPECT_EQ(picked.directory, "");
  EXPECT_TRUE(picked.keyCleared);
}

TEST_F(PickerTest, LongListScrollsAndTypeAheadFindsItsEntry) {
  for (int i = 0; i < 20; ++i) pc_.MakeFile("C:\\FAX\\DOC\\F" + std::to_string(100 + i) + ".PCX");
  pc_.MakeFile("C:\\FAX\\DOC\\REPORT.PCX");
  // Fourteen Downs reach the last row, the fifteenth scrolls by one.
  std::string script;
  for (int i = 0; i < 15; ++i) script += "Down ";
  EXPECT_EQ(Pick(script + "Enter").name, "F114");
  EXPECT_EQ(Pick("r e Enter").name, "REPORT");
  // Near the end the highlight moves instead of the list.
  EXPECT_EQ(Pick("f 1 1 8 Enter").name, "F118");
}

TEST_F(PickerTest, MissingDirectoryListsTheFirstEntryOnly) {
  const Picked picked = Pick("Esc", "*.PCX", 0, "C:\\NOWHERE");
  EXPECT_EQ(picked.name, "");
  const std::string list = pc_.LastScreenWith("Files");
  EXPECT_NE(list.find("*.PCX"), std::string::npos);
}

TEST_F(PickerTest, CreateModeAsksANameAndRefusesOneWithADot) {
  Docs({"OLD.PCX"});
  Picked picked = Pick("Enter \"a.b\" Enter \"new\" Enter", "*.PCX", 1);
  EXPECT_EQ(picked.name, "NEW");
  EXPECT_EQ(picked.directory, "C:\\FAX\\DOC\\");
  EXPECT_TRUE(pc_.Showed("<CREATE>"));
  // Esc in the name entry goes back to the list.
  picked = Pick("Enter Esc Down Enter", "*.PCX", 1);
  EXPECT_EQ(picked.name, "OLD");
  // A name longer than a DOS base is cut to eight.
  picked = Pick("Enter \"abcdefghi\" Enter", "*.PCX", 1);
  EXPECT_EQ(picked.name, "ABCDEFGH");
}

TEST_F(PickerTest, NameEntryAsksAgainForANameDosWouldRefuse) {
  for (const char* bad : {"a.b", "a b", "a*", "a?", "a\\b", "a:b", "a+b", "a/b", "a,b", "a;b", "a=b", "a[b]",
                          "a<b", "a|b", "a\"b"}) {
    std::string quoted = "\"";
    for (char c : std::string_view(bad)) quoted += (c == '"' || c == '\\') ? std::string{'\\', c} : std::string{c};
    const Picked picked = Pick("Enter " + quoted + "\" Enter \"new\" Enter", "*.PCX", 1);
    EXPECT_EQ(picked.name, "NEW") << bad;
  }
}

TEST_F(PickerTest, EveryTurnAndEveryReturnLogsTheFreeMemory) {
  Docs({"LETTER.PCX"});
  pc_.ClearLog();
  Pick("x Backspace Down Enter");
  const auto turns = pc_.LogMessagesStartingWith("start mem3: ");
  const auto returns = pc_.LogMessagesStartingWith("start mem2: ");
  ASSERT_EQ(turns.size(), 3u);
  ASSERT_EQ(returns.size(), 1u);
  // The heap holds 512 KiB, so the low 16 bits of what is free, read as a
  // signed number, are minus what is used; the list's 4608 bytes are held
  // while it turns and given back on return.
  const long used = static_cast<long>(pc_.program->heap.Budget() - rtl::MemAvail());
  EXPECT_TRUE(returns[0].starts_with("start mem2: " + std::to_string(-used) + " ")) << returns[0];
  EXPECT_TRUE(turns[0].starts_with("start mem3: " + std::to_string(-(used + 4608)) + " ")) << turns[0];
}

TEST_F(PickerTest, DirectoryWithMoreFilesThanTheListKeepsTheFirstOnes) {
  for (int i = 0; i < 600; ++i) pc_.MakeFile("C:\\FAX\\DOC\\N" + std::to_string(1000 + i) + ".PCX");
  const Picked picked = Pick("Down Enter");
  EXPECT_FALSE(picked.name.empty());
  EXPECT_EQ(pc_.LogMessagesStartingWith("File list full, first 511 files shown").size(), 1u);
}

}  // namespace
}  // namespace picker
