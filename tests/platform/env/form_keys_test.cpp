// A choice and the field it opens, driven as the dialogs drive them: the
// key that ends the choice opens the field, and the dialog drops the key
// the field ended with before its next choice.
#include "platform/env/field_keys.h"
#include "tests/support/env_test.h"

namespace env::testing {
namespace {

using support::EnvTest;

namespace scan = pc::scan;

class FormKeysTest : public EnvTest {
 protected:
  FormKeysTest() : form_(MakeOpen(255, 12, 5, 5, 75, 17, "Fax Configuration")) {}

  // One turn of a dialog whose rows are all fields: the choice, then the
  // field of the chosen row unless the key was the dialog's.
  KeyText Turn() {
    KeyText key = pc::kNoKey;
    Windows().ChooseLine(form_, 1, 1, 19, 3, 1, 1, row_, key);
    if (DialogKey(key)) return key;
    fields_[row_] = Windows().EditField(form_, 22, static_cast<std::uint16_t>(row_ + 1), 20, fields_[row_], "_", key);
    return pc::kNoKey;
  }

  WindowHandle form_;
  std::int16_t row_ = 0;
  std::string fields_[3] = {"AB", "CD", "EF"};
};

TEST_F(FormKeysTest, EditingKeyThatEndsTheChoiceEditsTheField) {
  struct Case {
    const char* keys;
    const char* result;
  };
  const Case cases[] = {
      {"Backspace Enter", "A"},
      {"Home X Enter", "XAB"},
      {"Left Del Enter", "A"},
      {"Left Left Right Backspace Enter", "B"},
      {"End z Enter", "ABz"},
      {"Ctrl-Left y Enter", "yAB"},
      {"q Enter", "ABq"},
      {"Space Enter", "AB"},  // Space only opens the field
  };
  for (const Case& c : cases) {
    fields_[0] = "AB";
    row_ = 0;
    Term().PushScript(c.keys);
    EXPECT_EQ(Turn(), pc::kNoKey) << c.keys;
    EXPECT_EQ(fields_[0], c.result) << c.keys;
    EXPECT_EQ(Term().KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(FormKeysTest, EscInAFieldIsTheDialogsEscAndTheAnswerIsNotTyped) {
  Term().PushScript("x Esc y");
  EXPECT_EQ(Turn(), pc::kNoKey);
  EXPECT_EQ(Turn(), pc::kEsc);  // without another key press
  EXPECT_TRUE(Windows().AskYesNo("Back to fax menu? "));
  EXPECT_EQ(fields_[0], "AB");
  EXPECT_EQ(Term().KeysLeft(), 0u);
}

TEST_F(FormKeysTest, DownAndUpInAFieldMoveOnInTheSameKeyPress) {
  Term().PushScript("1 Down 2 Down 3 Up 4 Enter");
  for (int turn = 0; turn < 4; ++turn) Turn();
  EXPECT_EQ(fields_[0], "AB1");
  EXPECT_EQ(fields_[1], "CD24");
  EXPECT_EQ(fields_[2], "EF3");
  EXPECT_EQ(row_, 1);
}

TEST_F(FormKeysTest, FunctionKeyInAFieldIsTheDialogsToo) {
  Term().PushScript("x F2");
  Turn();
  EXPECT_EQ(Turn(), pc::ExtendedKey(scan::F2));
  EXPECT_EQ(fields_[0], "ABx");
}

TEST_F(FormKeysTest, ACarriedKeyGoesStaleWhenAnotherKeyIsRead) {
  // The program asked something else in between: the next choice waits.
  Term().PushScript("Esc n Enter");
  Turn();
  EXPECT_FALSE(Windows().AskYesNo("Sure? "));
  KeyText key = pc::kNoKey;
  Windows().ChooseLine(form_, 1, 1, 19, 3, 1, 1, row_, key);
  EXPECT_EQ(key, pc::kEnter);

  // Another window's choice does not take it, and drops it.
  WindowHandle menu = MakeOpen(20, 5, 30, 10, 60, 20, "Fax Menu");
  Term().PushScript("Esc Enter Enter");
  Turn();
  Windows().ChooseLine(menu, 1, 1, 20, 5, 1, 1, row_, key);
  EXPECT_EQ(key, pc::kEnter);
  Windows().ChooseLine(form_, 1, 1, 19, 3, 1, 1, row_, key);
  EXPECT_EQ(key, pc::kEnter);
  EXPECT_EQ(Term().KeysLeft(), 0u);
}

// A dialog that opens a second field after the first (a later send's time,
// then its date) hands Esc through it once, and asks it again when it
// opens it once more (a date that was not valid).
TEST_F(FormKeysTest, EscGoesThroughTheNextFieldOnce) {
  Term().PushScript("Esc 9 Enter");
  KeyText key = pc::kNoKey;
  EXPECT_EQ(Windows().EditField(form_, 36, 1, 5, "12:30", "_", key), "12:30");
  EXPECT_EQ(Windows().EditField(form_, 53, 1, 8, "03-04-26", "_", key), "03-04-26");
  EXPECT_EQ(key, pc::kEsc);
  EXPECT_EQ(Windows().EditField(form_, 53, 1, 8, "", "_", key), "9");
  EXPECT_EQ(key, pc::kEnter);
  EXPECT_EQ(Term().KeysLeft(), 0u);
}

}  // namespace
}  // namespace env::testing
