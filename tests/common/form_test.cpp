// The form the dialogs run on: which action a key reaches, and the turns.
#include "common/form.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/env/field_keys.h"
#include "platform/screen/key_names.h"
#include "tests/support/environment_stand_in.h"

namespace common {
namespace {

// Each choice ends on the scripted row with the scripted key.
class ScriptedChoices : public support::InertWindows {
 public:
  struct Choice {
    std::int16_t row;
    pc::KeyText key;
  };
  // Used up from the front, one entry a turn, so a test lists as many entries as the turns it
  // expects before an action leaves.
  std::deque<Choice> script;
  // Not owned, and must be set before the first choice, which writes through it unchecked. Tests
  // point it at the dialog's own log, so choices and actions land in one list in the order they
  // ran.
  std::vector<std::string>* log = nullptr;
  std::vector<pc::KeyText> given;  // each choice's key on entry

  // Notes the item and key as they come in, before the script overwrites both, so a test can see
  // what the last turn carried over. An entry such as "choose at 0 1,1 18x3 1,1" reads item 0,
  // column 1 and row 1, width 18 by 3 rows, row step 1 and height 1.
  void ChooseLine(env::WindowHandle, env::Column column, env::Row row, std::uint16_t width, std::uint16_t count,
                  std::uint16_t rowStep, std::uint16_t height, std::int16_t& item, pc::KeyText& key) override {
    log->push_back("choose at " + std::to_string(item) + " " + std::to_string(column.Value()) + "," +
                   std::to_string(row.Value()) + " " + std::to_string(width) + "x" + std::to_string(count) + " " +
                   std::to_string(rowStep) + "," + std::to_string(height));
    given.push_back(key);
    // A failed ASSERT returns from here, so front() is not reached on an empty script, and item
    // and key stay as given.
    ASSERT_FALSE(script.empty());
    item = script.front().row;
    key = script.front().key;
    script.pop_front();
  }
};

struct Dialog {
  std::vector<std::string> log;
};

using TestForm = Form<Dialog>;

// N is a tag for the log and need not be the row chosen. Only tag 2 with Enter leaves; other pairs
// of tag and key stay.
template <int N>
FormStep Row(Dialog& d, const FormPlace&, pc::KeyText& key) {
  d.log.push_back("row " + std::to_string(N) + " " + screen::KeyName(key));
  return key == pc::kEnter && N == 2 ? FormStep::kLeave : FormStep::kStay;
}
FormStep Leave(Dialog& d, pc::KeyText&) {
  d.log.push_back("leave");
  return FormStep::kLeave;
}
// Leaves Enter in the key, so a test that finds kNoKey afterwards knows the dispatch emptied it.
FormStep Save(Dialog& d, pc::KeyText& key) {
  d.log.push_back("save");
  key = pc::kEnter;  // the command's own use of the key
  return FormStep::kStay;
}

constexpr FormRow<Dialog> kRows[] = {{.action = Row<0>}, {.action = Row<1>}, {.action = Row<2>}};
constexpr TestForm::CommandKey kCommands[] = {{0, Leave}, {pc::scan::F2, Save}};
// Sets no show, chosen or turnEnd, so a form can run without them; a test that needs them sets
// them on a copy.
constexpr TestForm kForm{.bar = {.column = 1, .row = 1, .width = 18}, .rows = kRows, .commandKeys = kCommands};

TEST(FormKeys, ExtendedKeysGoByTheTableAndComeBackEmpty) {
  struct Case {
    pc::KeyText key;
    std::vector<std::string> log;
    FormStep step;
  };
  // F9 shows that an extended key without an entry does nothing, yet is used up like the others:
  // no log, kStay and an empty key.
  const Case cases[] = {
      {pc::ExtendedKey(pc::scan::F2), {"save"}, FormStep::kStay},
      {pc::kEsc, {"leave"}, FormStep::kLeave},
      {pc::ExtendedKey(pc::scan::F9), {}, FormStep::kStay},  // not in the table
  };
  for (const Case& c : cases) {
    Dialog d;
    pc::KeyText key = c.key;
    EXPECT_EQ(DispatchFormKey(kForm, d, 1, key), c.step) << screen::KeyName(c.key);
    EXPECT_EQ(d.log, c.log) << screen::KeyName(c.key);
    EXPECT_EQ(key, pc::kNoKey) << screen::KeyName(c.key);
  }
}

TEST(FormKeys, OtherKeysGoToTheChosenRowWithTheKey) {
  Dialog d;
  pc::KeyText key = pc::CharKey('a');
  EXPECT_EQ(DispatchFormKey(kForm, d, 1, key), FormStep::kStay);
  // An editing key handed over by the choice is the row's, not a command.
  key = env::HandedToField(pc::scan::Left);
  DispatchFormKey(kForm, d, 0, key);
  key = pc::kEnter;
  EXPECT_EQ(DispatchFormKey(kForm, d, 2, key), FormStep::kLeave);
  key = pc::kEnter;
  EXPECT_EQ(DispatchFormKey(kForm, d, 3, key), FormStep::kStay);  // no such row
  EXPECT_EQ(d.log, (std::vector<std::string>{"row 1 a", "row 0 " + screen::KeyName(env::HandedToField(pc::scan::Left)),
                                             "row 2 Enter"}));
}

// Up or Down end a choice past its first or last row: they act on that row
// as other keys do, unless the table names them (a list scrolls on them).
TEST(FormKeys, AnArrowThatEndsTheChoiceActsOnTheRowUnlessItIsACommand) {
  Dialog d;
  pc::KeyText key = pc::ExtendedKey(pc::scan::Down);
  EXPECT_EQ(DispatchFormKey(kForm, d, 2, key), FormStep::kStay);
  key = pc::ExtendedKey(pc::scan::Up);
  DispatchFormKey(kForm, d, 0, key);
  EXPECT_EQ(d.log, (std::vector<std::string>{"row 2 Down", "row 0 Up"}));

  constexpr TestForm::CommandKey kScrolls[] = {{pc::scan::Down, Leave}};
  TestForm list = kForm;
  // Replaces the whole table, so Down on row 2, logged as "row 2 Down" above, now runs Leave
  // instead of the row's action.
  list.commandKeys = kScrolls;
  d.log.clear();
  key = pc::ExtendedKey(pc::scan::Down);
  EXPECT_EQ(DispatchFormKey(list, d, 2, key), FormStep::kLeave);
  EXPECT_EQ(d.log, (std::vector<std::string>{"leave"}));
}

TEST(FormKeys, OneActionServesEveryRow) {
  // Has a count in place of a list of rows. Row 12 lies within the 15, and the log says 7 because
  // that is the action's tag.
  const TestForm form{.everyRow = Row<7>, .count = 15};
  Dialog d;
  pc::KeyText key = pc::kSpace;
  DispatchFormKey(form, d, 12, key);
  EXPECT_EQ(d.log, (std::vector<std::string>{"row 7 Space"}));
}

TEST(FormKeys, AnUnnamedExtendedKeyGoesToTheOtherCommandWhenThereIsOne) {
  TestForm form = kForm;
  form.otherCommand = [](Dialog& d, pc::KeyText& key) {
    d.log.push_back("other " + screen::KeyName(key));
    return FormStep::kStay;
  };
  Dialog d;
  // Only F9 reaches otherCommand: the table still comes first for F2 and Esc. The key ends up
  // empty either way.
  for (pc::KeyText key : {pc::ExtendedKey(pc::scan::F9), pc::ExtendedKey(pc::scan::F2), pc::kEsc}) {
    DispatchFormKey(form, d, 0, key);
    EXPECT_EQ(key, pc::kNoKey);
  }
  EXPECT_EQ(d.log, (std::vector<std::string>{"other F9", "save", "leave"}));
}

TEST(RunForm, TurnsUntilAnActionLeavesKeepingTheHighlight) {
  Dialog d;
  ScriptedChoices windows;
  windows.log = &d.log;
  windows.script = {{1, pc::CharKey('x')}, {1, pc::ExtendedKey(pc::scan::F2)}, {2, pc::kEnter}};
  TestForm form = kForm;
  form.show = [](Dialog& dialog) { dialog.log.push_back("show"); };
  form.chosen = [](Dialog& dialog) { dialog.log.push_back("chosen"); };
  form.turnEnd = [](Dialog& dialog) { dialog.log.push_back("end"); };
  // Goes in as the first highlight and comes back as the last one: 0, then 1 after the first turn,
  // and 2 at the end.
  std::int16_t row = 0;
  env::WindowHandle window = nullptr;
  RunForm(windows, window, form, d, row);
  EXPECT_EQ(row, 2);
  EXPECT_TRUE(windows.script.empty());
  // The chosen hook runs between the choice and the action, and turnEnd runs also on the turn that
  // leaves.
  EXPECT_EQ(d.log, (std::vector<std::string>{
                       "show", "choose at 0 1,1 18x3 1,1", "chosen", "row 1 x", "end",  //
                       "show", "choose at 1 1,1 18x3 1,1", "chosen", "save", "end",     //
                       "show", "choose at 1 1,1 18x3 1,1", "chosen", "row 2 Enter", "end"}));
}

// A row whose field ended with a key of the dialog's hands it on: the next
// choice starts from it, the one after from nothing.
TEST(RunForm, AKeyHandedOnIsTheNextChoicesFirstKeyOnly) {
  constexpr FormRow<Dialog> kHanding[] = {{.action = [](Dialog& d, const FormPlace&, pc::KeyText& key) {
                                             d.log.push_back("field ends on F2");
                                             key = pc::ExtendedKey(pc::scan::F2);
                                             return FormStep::kHandOn;
                                           }},
                                          {.action = Row<1>},
                                          {.action = Row<2>}};
  TestForm form = kForm;
  form.rows = kHanding;
  Dialog d;
  ScriptedChoices windows;
  windows.log = &d.log;
  // The scripted choice does not act on the key it is given, so the second entry itself ends on
  // F2, as a choice handed that key would.
  windows.script = {{0, pc::CharKey('x')}, {0, pc::ExtendedKey(pc::scan::F2)}, {2, pc::kEnter}};
  std::int16_t row = 0;
  env::WindowHandle window = nullptr;
  RunForm(windows, window, form, d, row);
  // The third choice starts empty although Save left Enter in the key: the dispatch cleared it, so
  // nothing went on from the command.
  EXPECT_EQ(windows.given, (std::vector<pc::KeyText>{pc::kNoKey, pc::ExtendedKey(pc::scan::F2), pc::kNoKey}));
  EXPECT_EQ(d.log, (std::vector<std::string>{"choose at 0 1,1 18x3 1,1", "field ends on F2",  //
                                             "choose at 0 1,1 18x3 1,1", "save",              //
                                             "choose at 0 1,1 18x3 1,1", "row 2 Enter"}));
}

}  // namespace
}  // namespace common
