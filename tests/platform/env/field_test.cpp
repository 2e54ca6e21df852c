/*
 * Checks the one-line text field: its editing keys, its length limit, where the cursor stands and
 * how the view moves when the text does not fit. A test opens a window, pushes keys and calls
 * EditField or EditFieldEx, which returns the edited text and puts the key that ended the field
 * into a reference. That same reference is also read on entry, because the key that ended a choice
 * can be the field's first key. Recorded screens are numbered by keys taken, with 0 before the
 * first.
 */
#include "platform/env/attributes.h"
#include "platform/env/field_keys.h"
#include "tests/support/env_test.h"

namespace env::testing {
namespace {

using support::EnvTest;

class FieldTest : public EnvTest {
 protected:
  // A configuration-sized dialog: 255 x 12 cells shown 69 x 11.
  WindowHandle Dialog() { return MakeOpen(255, 12, 5, 5, 75, 17, "Fax Configuration"); }
};

// The width is the cells shown and maxLength the characters accepted. With 8 and 9, the nine
// digits go in although one is scrolled out of sight, and the 0 after them is refused.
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
      {"function key ends", "X", "y F2", 10, 10, "Xy", pc::ExtendedKey(pc::scan::F2)},
      {"full field takes no more", "ABCD", "e f Enter", 5, 5, "ABCDe", pc::kEnter},
      {"maximum beyond the width", "", "\"123456789\" 0 Enter", 8, 9, "123456789", pc::kEnter},
      {"overwrite after ins", "ABC", "Home Ins x y Enter", 10, 10, "xyC", pc::kEnter},
      {"control characters ignored", "A", "Ctrl-A Ctrl-Y Enter", 10, 10, "A", pc::kEnter},
      {"word left", "ONE TWO", "Ctrl-Left Ctrl-Left X Enter", 10, 10, "XONE TWO", pc::kEnter},
      {"word right", "ONE TWO", "Home Ctrl-Right X Enter", 10, 10, "ONE XTWO", pc::kEnter},
      {"character 255 is typed", "", "#255 Enter", 10, 10, "\xFF", pc::kEnter},
      {"esc gives the text back", "OLD", "Backspace Backspace \"new\" Esc", 10, 10, "OLD", pc::kEsc},
  };
  WindowHandle w = Dialog();
  for (const FieldCase& c : cases) {
    Term().PushScript(c.keys);
    // Set anew for each case, since a key left from the case before would go into the field as its
    // first key.
    KeyText key = pc::kNoKey;
    const std::string result = Windows().EditFieldEx(w, 22, 1, c.width, c.maxLength, c.text, "_", key);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(Term().KeysLeft(), 0u) << c.name;
  }
}

TEST_F(FieldTest, FieldShowsPadWhileEditingAndBlanksAfter) {
  WindowHandle w = Dialog();
  Windows().WriteAt(w, 1, 5, "National code      : ");
  WatchScreens();
  Term().PushScript("9 Enter");
  KeyText key = pc::kNoKey;
  EXPECT_EQ(Windows().EditField(w, 22, 5, 5, "3", "_", key), "39");
  // Screen row 10 is text row 5; text column 22 is screen column 27.
  EXPECT_EQ(SeenRow(0, 10).substr(26, 6), "3____ ");
  EXPECT_EQ(SeenAttribute(0, 10, 27), colour::kField);
  EXPECT_EQ(SeenRow(1, 10).substr(26, 6), "39___ ");
  // The pad is only on the screen during editing: it is not part of the result, and the cells
  // after the text turn to blanks at the end.
  EXPECT_EQ(Cut(10, 27, 32), "39    ");
  EXPECT_EQ(AttributeAt(10, 27), colour::kText);
}

TEST_F(FieldTest, CursorFollowsTheEditingPlace) {
  WindowHandle w = Dialog();
  WatchScreens();
  Term().PushScript("Left Enter");
  KeyText key;
  Windows().EditField(w, 22, 1, 10, "ABC", "_", key);
  // Cursor columns count from 0: the inside of the window starts at 5, text column 22 is 21
  // further on, and the three letters lead to 29. Left then gives 28.
  EXPECT_EQ(seen_.at(0).cursor.column, 5 + 21 + 3);  // after the text
  EXPECT_EQ(seen_.at(1).cursor.column, 5 + 21 + 2);
  EXPECT_EQ(seen_.at(1).cursor.row, 5);
  EXPECT_TRUE(seen_.at(1).cursor.visible);
}

TEST_F(FieldTest, LabelsStayInSightAndTheViewFollowsTheCursor) {
  // The send dialog's file list: 255 cells from column 21 of 255, shown in 69.
  WindowHandle w = MakeOpen(255, 12, 5, 5, 75, 17, "Send Menu");
  Windows().WriteAt(w, 1, 3, "FileName         :");
  WatchScreens();
  Term().PushScript("\"" + std::string(60, 'a') + "\" Home Enter");
  KeyText key;
  Windows().EditField(w, 21, 3, 255, "", "_", key);
  // Screen row 8 is text row 3; the inside starts at screen column 6.
  EXPECT_EQ(SeenRow(0, 8).substr(5, 18), "FileName         :");
  EXPECT_EQ(SeenRow(0, 8).substr(25, 3), "___");
  EXPECT_EQ(seen_.at(0).cursor.column, 5 + 20);
  // Typed past the right edge, the view moves with the cursor...
  const screen::CellScreen& typed = seen_.at(60);
  EXPECT_TRUE(typed.cursor.visible);
  // After 60 letters from text column 21 the cursor is in text column 81. The inside shows 69
  // columns, so the view has moved 12 to the right, and the cursor stands in the last inside cell,
  // 73 counted from 0.
  EXPECT_EQ(typed.cursor.column, 73);
  EXPECT_EQ(typed.RowText(7).substr(72, 2), "a_");
  // ...and back to the labels with it.
  EXPECT_EQ(SeenRow(61, 8).substr(5, 18), "FileName         :");
}

TEST_F(FieldTest, FullFieldShowsAllItsTextWithTheCursorOnTheLast) {
  WindowHandle w = Dialog();
  WatchScreens();
  Term().PushScript("5 6 Enter");
  KeyText key;
  EXPECT_EQ(Windows().EditField(w, 22, 5, 5, "1234", "_", key), "12345");
  // Text column 22 is screen column 27.
  EXPECT_EQ(SeenRow(0, 10).substr(26, 5), "1234_");
  EXPECT_EQ(SeenRow(1, 10).substr(26, 5), "12345");
  // A field with room stands the cursor after its text. A full one has no such cell left, so the
  // cursor stays on the last character.
  EXPECT_EQ(seen_.at(1).cursor.column, 26 + 4);
  EXPECT_EQ(SeenRow(2, 10).substr(26, 5), "12345");  // the 6 found no room
}

// Characters, Backspace and keys in the HandedToField form act before the script is read. Space,
// Enter and a plain Down only open the field: they are neither typed nor do they end it. The k
// typed next shows where the first key left the cursor, as in "AkB" after Left.
TEST_F(FieldTest, KeyThatEndedTheChoiceIsTheFieldsFirstKey) {
  struct Case {
    pc::KeyText given;
    const char* result;
  };
  const Case cases[] = {
      {pc::CharKey('j'), "ABjk"},
      {pc::CharKey('\x81'), "AB\x81k"},
      {pc::kSpace, "ABk"},  // Space opens the field
      {pc::kEnter, "ABk"},
      {pc::kNoKey, "ABk"},
      {pc::ExtendedKey(pc::scan::Down), "ABk"},
      {pc::kBackspace, "Ak"},
      {HandedToField(pc::scan::Home), "kAB"},
      {HandedToField(pc::scan::Left), "AkB"},
      {HandedToField(pc::scan::Del), "ABk"},  // nothing after the cursor
  };
  WindowHandle w = Dialog();
  for (const Case& c : cases) {
    Term().PushScript("k Enter");
    KeyText key = c.given;
    EXPECT_EQ(Windows().EditField(w, 22, 1, 10, "AB", "_", key), c.result) << screen::KeyName(c.given);
    EXPECT_EQ(key, pc::kEnter);
  }
}

// The field asks for 20 cells from text column 6, but the area has 10 columns, so five remain. The
// text still grows to eight letters, and only the view is cut.
TEST_F(FieldTest, LongTextScrollsInsideAFieldCutByTheTextArea) {
  // A field wider than what is left of the text area.
  WindowHandle w = MakeOpen(10, 1, 5, 5, 30, 7, "");
  WatchScreens();
  Term().PushScript("\"abcdefgh\" Home Enter");
  KeyText key;
  EXPECT_EQ(Windows().EditField(w, 6, 1, 20, "", "_", key), "abcdefgh");
  // Five cells of the field: after "abcdefgh" the field shows "efgh_".
  EXPECT_EQ(SeenRow(8, 6).substr(10, 5), "efgh_");
  EXPECT_EQ(SeenRow(9, 6).substr(10, 5), "abcde");
}

}  // namespace
}  // namespace env::testing
