/*
 * Plays scripted keys into the item choice and the yes/no question and checks the index, the
 * ending key and the screens drawn on the way. Index and key go in and come out through the same
 * variables, so what one call leaves in them is input to the next. WatchScreens has to come before
 * the call whose screens are looked at; seen_ then holds them in the order drawn.
 */
#include "platform/env/attributes.h"
#include "platform/env/field_keys.h"
#include "tests/support/env_test.h"

namespace env::testing {
namespace {

using support::EnvTest;

using pc::ExtendedKey;
namespace scan = pc::scan;

class ChooseTest : public EnvTest {
 protected:
  // The frame corner is at column 30, row 10, so text cell 1,1 is screen column 31, row 11.
  WindowHandle FaxMenu() {
    WindowHandle w = MakeOpen(20, 5, 30, 10, 60, 20, "Fax Menu");
    const char* items[] = {"Edit fax", "Send fax", "Scan fax", "Configuration", "Quit"};
    for (std::uint16_t i = 0; i < 5; ++i) Windows().WriteAt(w, 1, i + 1, items[i]);
    return w;
  }
};

struct ChoiceCase {
  std::int16_t start;
  const char* keys;
  std::int16_t index;
  pc::KeyText key;
};

TEST_F(ChooseTest, ArrowsMoveAndEveryOtherKeyEnds) {
  // Items run from 0 to 4. From 3, the first Down moves to 4 and the second finds no further item,
  // so it ends the choice and comes back as its key. A start of -3 must be taken to 0 first, since
  // one Down gives 1.
  const ChoiceCase cases[] = {
      {0, "Down Down Enter", 2, pc::kEnter},
      {2, "Up Esc", 1, pc::kEsc},
      {0, "Up", 0, ExtendedKey(scan::Up)},                    // past the first item
      {3, "Down Down", 4, ExtendedKey(scan::Down)},           // past the last item
      {1, "Left", 1, HandedToField(scan::Left)},  // for the field on the row
      {4, "Space", 4, pc::kSpace},
      {0, "F7", 0, ExtendedKey(scan::F7)},
      {0, "x", 0, pc::CharKey('x')},
      {9, "Enter", 4, pc::kEnter},                            // taken to the last item
      {-3, "Down Enter", 1, pc::kEnter},
  };
  WindowHandle w = FaxMenu();
  for (const ChoiceCase& c : cases) {
    Term().PushScript(c.keys);
    std::int16_t index = c.start;
    // With kNoKey the choice waits for the script; a real key here would be taken as the first key
    // pressed.
    KeyText key = pc::kNoKey;
    Windows().ChooseLine(w, 1, 1, 20, 5, 1, 1, index, key);
    EXPECT_EQ(index, c.index) << c.keys;
    EXPECT_EQ(key, c.key) << c.keys;
    EXPECT_EQ(Term().KeysLeft(), 0u) << c.keys;
  }
}

// A key given on entry (one a dialog's field ended with, handed on) is the
// first key pressed: an arrow moves and the choice waits, past the first or
// last item it ends the choice, and so does any other key, at once.
TEST_F(ChooseTest, AKeyGivenOnEntryIsTheFirstKey) {
  struct Case {
    pc::KeyText given;
    std::int16_t start;
    const char* keys;
    std::int16_t index;
    pc::KeyText key;
  };
  // In the second row the given Up moves 3 to 2, the scripted Up moves 2 to 1, and Space ends it.
  const Case cases[] = {
      {ExtendedKey(scan::Down), 0, "Enter", 1, pc::kEnter},
      {ExtendedKey(scan::Up), 3, "Up Space", 1, pc::kSpace},
      {ExtendedKey(scan::Down), 4, "", 4, ExtendedKey(scan::Down)},
      {pc::kEsc, 2, "", 2, pc::kEsc},
      {ExtendedKey(scan::F2), 1, "", 1, ExtendedKey(scan::F2)},
  };
  WindowHandle w = FaxMenu();
  for (const Case& c : cases) {
    Term().PushScript(c.keys);
    std::int16_t index = c.start;
    KeyText key = c.given;
    Windows().ChooseLine(w, 1, 1, 20, 5, 1, 1, index, key);
    EXPECT_EQ(index, c.index) << c.keys;
    EXPECT_EQ(key, c.key) << c.keys;
    EXPECT_EQ(Term().KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(ChooseTest, BarHighlightsTheItemAndGoesAfterwards) {
  WindowHandle w = FaxMenu();
  WatchScreens();
  Term().PushScript("Down Enter");
  std::int16_t index = 0;
  KeyText key;
  Windows().ChooseLine(w, 1, 1, 20, 5, 1, 1, index, key);
  // Text row 1 is screen row 11, text column 1 screen column 31.
  EXPECT_EQ(SeenAttribute(0, 11, 31), colour::kBar);
  EXPECT_EQ(SeenAttribute(0, 11, 50), colour::kBar);
  EXPECT_EQ(SeenAttribute(0, 11, 51), colour::kText);
  EXPECT_EQ(SeenAttribute(0, 12, 31), colour::kText);
  EXPECT_EQ(SeenAttribute(1, 12, 31), colour::kBar);
  EXPECT_FALSE(seen_.at(0).cursor.visible);
  EXPECT_EQ(SeenRow(1, 12).substr(30, 8), "Send fax");
  // The screen as the call left it: the bar is off the chosen item again.
  EXPECT_EQ(AttributeAt(12, 31), colour::kText);
}

TEST_F(ChooseTest, WindowThatTakesTheKeysIsActiveAgain) {
  // The fax menu deactivates itself after a choice; a question answered no
  // brings it back to the choice.
  WindowHandle w = FaxMenu();
  Windows().DeactivateWindow(w);
  WatchScreens();
  Term().PushScript("Enter");
  std::int16_t index = 0;
  KeyText key;
  Windows().ChooseLine(w, 1, 1, 20, 5, 1, 1, index, key);
  EXPECT_EQ(SeenRow(0, 10).substr(29, 1), "\xC9");
  EXPECT_EQ(SeenAttribute(0, 10, 30), colour::kFrameActive);
}

TEST_F(ChooseTest, FileTypeChooserHasThreeItemsTenColumnsApart) {
  WindowHandle w = MakeOpen(22, 1, 30, 20, 55, 21, "Type");
  Windows().WriteAt(w, 1, 1, "*.PCX     *.TXT     *.");
  WatchScreens();
  // Down steps forward like Right here, 0 to 1 to 2; the last Right has nowhere to go and ends the
  // choice.
  Term().PushScript("Right Down Right");
  std::int16_t choice = 0;
  KeyText key;
  // Items 10 columns apart in a width of 22 start at columns 1, 11 and 21; a fourth would start at
  // 31, outside. The last has just 2 of its 5 columns left, so its bar ends at screen column 52.
  Windows().ChooseLineEx(w, 1, 1, 22, 5, 10, 1, choice, key);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(key, ExtendedKey(scan::Right));
  // Inside starts at screen column 31 on row 20; the last bar is "*." only.
  EXPECT_EQ(SeenAttribute(1, 20, 41), colour::kBar);
  EXPECT_EQ(SeenAttribute(1, 20, 45), colour::kBar);
  EXPECT_EQ(SeenAttribute(1, 20, 46), colour::kText);
  EXPECT_EQ(SeenAttribute(2, 20, 51), colour::kBar);
  EXPECT_EQ(SeenAttribute(2, 20, 52), colour::kBar);
  EXPECT_EQ(SeenAttribute(2, 20, 53), colour::kText);
  Term().PushScript("Up Left Left");
  // The key still holds the Right of the first call. Left in place, it would be pressed first at
  // item 2 and end the choice at once.
  key = pc::kNoKey;
  Windows().ChooseLineEx(w, 1, 1, 22, 5, 10, 1, choice, key);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(key, ExtendedKey(scan::Left));
}

TEST_F(ChooseTest, ListLongerThanTheWindowScrollsToTheBar) {
  // 8 rows of items shown 3 rows at a time.
  WindowHandle w = MakeOpen(10, 8, 10, 5, 21, 9, "List");
  for (std::uint16_t i = 1; i <= 8; ++i) Windows().WriteAt(w, 1, i, "item " + std::to_string(i));
  WatchScreens();
  Term().PushScript("Down Down Down Down Enter");
  std::int16_t index = 0;
  KeyText key;
  Windows().ChooseLine(w, 1, 1, 10, 8, 1, 1, index, key);
  EXPECT_EQ(index, 4);
  // Rows 6 to 8 show the list. With the bar on item 5 the window has scrolled by two, so item 3 is
  // at the top.
  EXPECT_EQ(SeenRow(4, 6).substr(10, 6), "item 3");
  EXPECT_EQ(SeenRow(4, 8).substr(10, 6), "item 5");
}

TEST_F(ChooseTest, AskYesNoAnswers) {
  struct Case {
    const char* keys;
    bool answer;
  };
  for (const Case& c : {Case{"y", true}, Case{"Y", true}, Case{"n", false}, Case{"N", false}, Case{"Esc", false},
                        Case{"x Enter Down Space y", true}, Case{"Alt-X n", false}}) {
    Term().PushScript(c.keys);
    EXPECT_EQ(Windows().AskYesNo("Sure you want to quit? "), c.answer) << c.keys;
    EXPECT_EQ(Term().KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(ChooseTest, AskYesNoShowsAOneRowBoxAndRemovesIt) {
  WatchScreens();
  Term().PushScript("n");
  Windows().AskYesNo("Back to fax menu? ");
  const std::string question = "Back to fax menu? ";
  // The box takes the question, one blank and two frame columns. For these 18 characters left is
  // (80 - 18 - 3) / 2 + 1 = 30.
  const int left = (80 - static_cast<int>(question.size()) - 3) / 2 + 1;
  EXPECT_EQ(SeenRow(0, 12).substr(static_cast<std::size_t>(left - 1), question.size() + 3), "\xBA" + question + " \xBA");
  EXPECT_EQ(SeenRow(0, 11).substr(static_cast<std::size_t>(left - 1), 1), "\xC9");
  EXPECT_EQ(seen_.at(0).cursor.row, 11);
  // The cursor counts from 0 and left from 1, so this is the blank after the question.
  EXPECT_EQ(seen_.at(0).cursor.column, left + static_cast<int>(question.size()));
  EXPECT_EQ(Cut(12, left, left), " ");  // the desktop
}

TEST_F(ChooseTest, AskYesNoShowsTheWholeQuestion) {
  // At most 76 characters are shown: with the blank and the frame they take 79 of the 80 columns.
  // The 77-character question loses its Z, the 76-character one keeps it.
  for (const std::string& question :
       {std::string("Can't create GROUPFILE: X.FAX!!! OK"), std::string("Sure you want to quit? "),
        std::string(76, 'q') + "Z", std::string(75, 'q') + "Z"}) {
    WatchScreens();
    Term().PushScript("n");
    Windows().AskYesNo(question);
    const std::string shown = question.substr(0, 76);
    const std::string row = SeenRow(seen_.size() - 1, 12);
    EXPECT_NE(row.find("\xBA" + shown + " \xBA"), std::string::npos) << question << "\n" << row;
    const screen::Cursor& cursor = seen_.back().cursor;
    EXPECT_EQ(cursor.column, static_cast<int>(row.find(shown) + shown.size())) << question;
    seen_.clear();
  }
}

TEST_F(ChooseTest, RunningOutOfKeysFailsInsteadOfWaiting) {
  Term().SetIdleLimit(std::chrono::milliseconds(5));
  WindowHandle w = FaxMenu();
  std::int16_t index = 0;
  KeyText key;
  EXPECT_THROW(Windows().ChooseLine(w, 1, 1, 20, 5, 1, 1, index, key), screen::KeysExhausted);
  // The box for a one-character question is 4 columns wide and starts at column 39. The x at 38
  // ends the menu's "Send fax", and blanks after it show that the box is gone.
  EXPECT_THROW(Windows().AskYesNo("?"), screen::KeysExhausted);
  // The box of the question went with the exception.
  EXPECT_EQ(Cut(12, 38, 42), "x    ");
}

}  // namespace
}  // namespace env::testing
