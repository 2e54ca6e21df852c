// A form of field rows on the real environment, driven as a user types: the
// key that ends a choice opens the row's field with it, and the key a field
// ends with goes on to the next choice in the same press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/form.h"
#include "tests/support/env_test.h"

namespace common {
namespace {

namespace scan = pc::scan;

struct Fields {
  env::WindowOps* windows = nullptr;
  pc::CountedString<20> text[3] = {"AB", "CD", "EF"};
  std::vector<std::string> asked;  // the dialog's keys, in order
};

template <int N>
FormText Field(Fields& f) {
  return f.text[N];
}

FormStep AskBack(Fields& f, pc::KeyText&) {
  f.asked.push_back("Esc");
  return FormStep::kLeave;
}

FormStep Save(Fields& f, pc::KeyText&) {
  f.asked.push_back(f.windows->AskYesNo("Save? ") ? "F2 yes" : "F2 no");
  return FormStep::kStay;
}

constexpr FormRow<Fields> kRows[] = {
    {.label = "First :", .field = Field<0>, .width = 20, .shownWidth = 20},
    {.label = "Second:", .field = Field<1>, .width = 20, .shownWidth = 20},
    {.label = "Third :", .field = Field<2>, .width = 20, .shownWidth = 20},
};
constexpr Form<Fields>::CommandKey kKeys[] = {{0, AskBack}, {scan::F2, Save}};
constexpr Form<Fields> kForm{
    .bar = {.column = 1, .row = 1, .width = 19}, .valueColumn = 22, .rows = kRows, .commandKeys = kKeys};

class FormKeysTest : public support::EnvTest {
 protected:
  FormKeysTest() : window_(MakeOpen(255, 12, 5, 5, 75, 17, "Fax Configuration")) {
    fields_.windows = &Windows();
    WriteFormLabels(Windows(), window_, kForm, fields_);
  }

  // Runs the form over the keys, which must all be used.
  void Run(std::string_view keys) {
    Term().PushScript(keys);
    RunForm(Windows(), window_, kForm, fields_, row_);
    EXPECT_EQ(Term().KeysLeft(), 0u) << keys;
  }

  env::WindowHandle window_;
  std::int16_t row_ = 0;
  Fields fields_;
};

TEST_F(FormKeysTest, EditingKeyThatEndsTheChoiceEditsTheField) {
  struct Case {
    const char* keys;
    const char* result;
  };
  const Case cases[] = {
      {"Backspace Enter", "A"},
      {"Home x Enter", "XAB"},
      {"Left Del Enter", "A"},
      {"Left Left Right Backspace Enter", "B"},
      {"End z Enter", "ABZ"},
      {"Ctrl-Left y Enter", "YAB"},
      {"q Enter", "ABQ"},
      {"Space Enter", "AB"},  // Space only opens the field
  };
  for (const Case& c : cases) {
    fields_.text[0] = std::string_view("AB");
    row_ = 0;
    Run(std::string(c.keys) + " Esc");
    EXPECT_EQ(fields_.text[0].View(), c.result) << c.keys;
  }
}

TEST_F(FormKeysTest, EscInAFieldIsTheDialogsEscAndTheFieldKeepsItsText) {
  Run("x Esc");  // one press: the field ends, and the dialog has its Esc
  EXPECT_EQ(fields_.text[0].View(), "AB");
  EXPECT_EQ(fields_.asked, (std::vector<std::string>{"Esc"}));
}

TEST_F(FormKeysTest, DownAndUpInAFieldMoveOnInTheSameKeyPress) {
  Run("1 Down 2 Down 3 Up 4 Enter Esc");
  EXPECT_EQ(fields_.text[0].View(), "AB1");
  EXPECT_EQ(fields_.text[1].View(), "CD24");
  EXPECT_EQ(fields_.text[2].View(), "EF3");
  EXPECT_EQ(row_, 1);
}

TEST_F(FormKeysTest, FunctionKeyInAFieldIsTheDialogsToo) {
  Run("x F2 y Esc");
  EXPECT_EQ(fields_.text[0].View(), "ABX");
  EXPECT_EQ(fields_.asked, (std::vector<std::string>{"F2 yes", "Esc"}));
}

// Only the choice right after the field takes its key: a command's own
// question takes its own, and the choice after that waits for a key.
TEST_F(FormKeysTest, AKeyHandedOnGoesToTheNextChoiceOnly) {
  Run("x F2 n Enter Enter Esc");
  EXPECT_EQ(fields_.text[0].View(), "ABX");
  EXPECT_EQ(fields_.asked, (std::vector<std::string>{"F2 no", "Esc"}));
}

TEST_F(FormKeysTest, LabelsAndValuesShowBesideEachOther) {
  Run("Down Backspace Backspace \" new \" Enter Esc");
  // The text area starts at screen column 6, row 6; values at its column 22.
  EXPECT_EQ(Cut(7, 6, 32), "Second:              NEW   ");
  EXPECT_EQ(fields_.text[1].View(), "NEW");
}

}  // namespace
}  // namespace common
