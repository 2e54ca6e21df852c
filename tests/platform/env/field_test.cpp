#include "platform/env/attributes.h"
#include "tests/platform/env/env_fixture.h"

namespace env::testing {
namespace {

class FieldTest : public EnvTest {
 protected:
  // A configuration-sized dialog: 255 x 12 cells shown 69 x 11.
  WindowHandle Dialog() { return MakeOpen(255, 12, 5, 5, 75, 17, "Fax Configuration"); }
};

struct FieldCase {
  const char* name;
  const char* text;
  const char* keys;
  std::uint16_t width;
  std::uint16_t maxLength;
  const char* result;
  pc::KeyText key;
};

TEST_F(FieldTest, KeysEditAndEndTheField) {
  const FieldCase cases[] = {
      {"typing appends", "AB", "c d Enter", 10, 10, "ABcd", pc::kEnter},
      {"backspace", "ABC", "Backspace Backspace x Tab", 10, 10, "Ax", pc::kTab},
      {"home inserts at start", "BC", "Home A Enter", 10, 10, "ABC", pc::kEnter},
      {"left then del", "ABCD", "Left Left Del Enter", 10, 10, "ABD", pc::kEnter},
      {"right stops at the end", "AB", "Home Right Right Right z Enter", 10, 10, "ABz", pc::kEnter},
      {"end after home", "AB", "Home End z Up", 10, 10, "ABz", pc::ExtendedKey(pc::scan::Up)},
      {"backspace at start", "AB", "Home Backspace Down", 10, 10, "AB", pc::ExtendedKey(pc::scan::Down)},
      {"esc gives the text back", "OLD", "Backspace Backspace \"new\" Esc", 10, 10, "OLD", pc::kEsc},
      {"function key ends", "X", "y F2", 10, 10, "Xy", pc::ExtendedKey(pc::scan::F2)},
      {"full field takes no more", "ABCD", "e f Enter", 5, 5, "ABCDe", pc::kEnter},
      {"maximum beyond the width", "", "\"123456789\" 0 Enter", 8, 9, "123456789", pc::kEnter},
      {"overwrite after ins", "ABC", "Home Ins x y Enter", 10, 10, "xyC", pc::kEnter},
      {"control characters ignored", "A", "Ctrl-A Ctrl-Y Enter", 10, 10, "A", pc::kEnter},
      {"word left", "ONE TWO", "Ctrl-Left Ctrl-Left X Enter", 10, 10, "XONE TWO", pc::kEnter},
      {"word right", "ONE TWO", "Home Ctrl-Right X Enter", 10, 10, "ONE XTWO", pc::kEnter},
      {"character 255 is typed", "", "#255 Enter", 10, 10, "\xFF", pc::kEnter},
  };
  WindowHandle w = Dialog();
  for (const FieldCase& c : cases) {
    term_.PushScript(c.keys);
    KeyText key = pc::kNoKey;
    const std::string result = Windows().EditFieldEx(w, 22, 1, c.width, c.maxLength, c.text, "_", key);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(term_.KeysLeft(), 0u) << c.name;
  }
}

TEST_F(FieldTest, FieldShowsPadWhileEditingAndBlanksAfter) {
  WindowHandle w = Dialog();
  Windows().WriteAt(w, 1, 5, "National code      : ");
  WatchScreens();
  term_.PushScript("9 Enter");
  KeyText key = pc::kNoKey;
  EXPECT_EQ(Windows().EditField(w, 22, 5, 5, "3", "_", key), "39");
  // Screen row 10 is text row 5; text column 22 is screen column 27.
  EXPECT_EQ(SeenRow(0, 10).substr(26, 6), "3____ ");
  EXPECT_EQ(SeenAttribute(0, 10, 27), colour::kField);
  EXPECT_EQ(SeenRow(1, 10).substr(26, 6), "39___ ");
  EXPECT_EQ(Cut(10, 27, 32), "39    ");
  EXPECT_EQ(AttributeAt(10, 27), colour::kText);
}

TEST_F(FieldTest, CursorFollowsTheEditingPlace) {
  WindowHandle w = Dialog();
  WatchScreens();
  term_.PushScript("Left Enter");
  KeyText key;
  Windows().EditField(w, 22, 1, 10, "ABC", "_", key);
  EXPECT_EQ(seen_.at(0).cursor.column, 5 + 21 + 3);  // after the text
  EXPECT_EQ(seen_.at(1).cursor.column, 5 + 21 + 2);
  EXPECT_EQ(seen_.at(1).cursor.row, 5);
  EXPECT_TRUE(seen_.at(1).cursor.visible);
}

TEST_F(FieldTest, WindowScrollsToShowAFieldPastItsRightEdge) {
  // The send dialog's fax number: 57 cells from column 21 of 255.
  WindowHandle w = MakeOpen(255, 12, 5, 5, 75, 17, "Send Menu");
  Windows().WriteAt(w, 1, 4, "FaxNumber        :");
  WatchScreens();
  term_.PushScript("Enter");
  KeyText key;
  Windows().EditField(w, 21, 4, 57, "0301234", "_", key);
  // Columns 21..77 must show in 69 cells: the view starts at column 9.
  EXPECT_EQ(SeenRow(0, 9).substr(5, 3), "r  ");
  EXPECT_EQ(SeenRow(0, 9).substr(17, 7), "0301234");
  EXPECT_EQ(SeenRow(0, 9).substr(73, 1), "_");
}

TEST_F(FieldTest, LongTextScrollsInsideAFieldCutByTheTextArea) {
  // A field wider than what is left of the text area.
  WindowHandle w = MakeOpen(10, 1, 5, 5, 30, 7, "");
  WatchScreens();
  term_.PushScript("\"abcdefgh\" Home Enter");
  KeyText key;
  EXPECT_EQ(Windows().EditField(w, 6, 1, 20, "", "_", key), "abcdefgh");
  // Five cells of the field: after "abcdefgh" the field shows "efgh_".
  EXPECT_EQ(SeenRow(8, 6).substr(10, 5), "efgh_");
  EXPECT_EQ(SeenRow(9, 6).substr(10, 5), "abcde");
}

}  // namespace
}  // namespace env::testing
