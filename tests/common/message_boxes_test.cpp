/*
 * Checks how AskKey and ErrorBox build their boxes, wait for keys and clean up, using a fake
 * environment instead of a real screen. A test queues keys in the fake, calls the function and
 * then reads back the windows it defined, its call log, the speaker events and the console output.
 * The queue has to cover each key a box waits for, and an emptied queue shows that the box read
 * them all.
 */
#include <gtest/gtest.h>

#include "tests/support/library_pc.h"
#include "common/windows.h"
#include "tests/support/console_lines.h"

namespace common {
namespace {

using support::BoundProgram;
using support::Lines;

// The script lists the keys that must be refused first and the accepted one last; answer is the
// character AskKey returns for that last key.
struct AskCase {
  const char* keys;
  std::vector<pc::KeyText> script;
  char answer;
};

class AskKeyList : public ::testing::TestWithParam<AskCase> {};

// ESC, CR and SP in a list stand for whole keys, so their letters do not answer: with "CR", the
// keys c and r are passed over until Enter gives 13. The list may be in either case, and a letter
// comes back in upper case. Extended keys count only under ALL, where they give 27.
TEST_P(AskKeyList, WaitsForAKeyOfTheList) {
  const AskCase& c = GetParam();
  BoundProgram t;
  t.fake.keys.assign(c.script.begin(), c.script.end());
  EXPECT_EQ(AskKey("Verify", "Sure? ", c.keys), c.answer);
  EXPECT_TRUE(t.fake.keys.empty()) << "the box took the answer before the last key";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AskKeyList,
    ::testing::Values(AskCase{"ALL", {pc::CharKey('q')}, 'Q'},
                      AskCase{"ALL", {pc::ExtendedKey(pc::scan::Up)}, 27},
                      AskCase{"ALL", {pc::kEnter}, 13},
                      AskCase{"ALL", {pc::kSpace}, ' '},
                      AskCase{"all", {pc::CharKey('7')}, '7'},
                      AskCase{"ESC Y N", {pc::CharKey('c'), pc::CharKey('s'), pc::CharKey('E'), pc::CharKey('y')}, 'Y'},
                      AskCase{"ESC Y N", {pc::ExtendedKey(pc::scan::F2), pc::kEnter, pc::CharKey('n')}, 'N'},
                      AskCase{"ESC Y N", {pc::kEsc}, 27},
                      AskCase{"esc y n", {pc::CharKey('Y')}, 'Y'},
                      AskCase{"CR", {pc::kSpace, pc::CharKey('c'), pc::CharKey('r'), pc::kEnter}, 13},
                      AskCase{"SP CR", {pc::CharKey('s'), pc::kSpace}, ' '},
                      AskCase{"Y", {pc::CharKey('a'), pc::CharKey('l'), pc::CharKey('y')}, 'Y'}),
    [](const ::testing::TestParamInfo<AskCase>& info) { return "Case" + std::to_string(info.index); });

TEST(AskKey, MakesTheBoxAroundTheQuestionAndClosesIt) {
  BoundProgram t;
  const std::string question = "Put document into LUMIS 7 document feeder, Press Enter ";  // 55 characters
  // The x is not in the list, so the box has to wait a second time before Enter closes it.
  t.fake.PushKeys({pc::CharKey('x'), pc::kEnter});
  const std::size_t before = t.program->heap.MemAvail();
  EXPECT_EQ(AskKey("Message", question, "CR"), 13);

  ASSERT_EQ(t.fake.defined.size(), 1u);
  const support::FakeEnvironment::Window& w = t.fake.defined[0];
  EXPECT_EQ(w.title, "Message");
  // The width follows the question: 55 characters give 55 columns on one row, between edges 12 and
  // 68.
  EXPECT_EQ(std::vector<int>({w.style, w.option, w.columns, w.rows, w.left, w.top, w.right, w.bottom}),
            std::vector<int>({48, 0, 55, 1, 12, 20, 68, 20}));
  // The definition alone is bracketed by Lock and Unlock. The cursor is placed at the box's right
  // edge again before each read, hence two GotoAt entries for the two keys.
  EXPECT_EQ(t.fake.log, (std::vector<std::string>{"Lock", "DefineWindow Message", "Unlock", "ClearWindow",
                                                  "OpenWindow", "WriteAt 1,1 " + question, "GotoAt 68,20",
                                                  "ReadKeyText", "GotoAt 68,20", "ReadKeyText", "CloseWindow"}));
  EXPECT_TRUE(t.fake.windows.empty());
  EXPECT_EQ(t.program->heap.MemAvail(), before);
}

TEST(ErrorBox, OnTheWindowScreenBeepsShowsTheBoxAndWaitsForAKey) {
  BoundProgram t;
  t.fake.PushKeys({pc::CharKey('z')});
  std::vector<bios::RecordingSpeaker::Event> atKey;
  // Copies the events at the moment the box starts to wait. Looking only after ErrorBox returned
  // could not tell a tone that ended before the key from one that ended after it.
  t.fake.beforeKey = [&] { atKey = t.speaker.Events(); };
  ErrorBox("Fax contains empty pages");

  ASSERT_EQ(t.fake.defined.size(), 1u);
  const support::FakeEnvironment::Window& w = t.fake.defined[0];
  EXPECT_EQ(w.title, "Error");
  // The 24-character message still gets 28 columns, a lower limit that only longer messages
  // exceed.
  EXPECT_EQ(std::vector<int>({w.style, w.columns, w.rows, w.left, w.top, w.right, w.bottom}),
            std::vector<int>({48, 28, 1, 20, 15, 80, 20}));
  EXPECT_EQ(t.fake.footers, std::vector<std::string>{"Press any key to continue"});
  EXPECT_EQ(atKey, (std::vector<bios::RecordingSpeaker::Event>{{400}, {0}}));  // the tone ends before the wait
  EXPECT_TRUE(t.fake.keys.empty());
  EXPECT_TRUE(t.fake.windows.empty());
  EXPECT_TRUE(t.console.Output().empty());
}

TEST(ErrorBox, WideMessageWidensTheBox) {
  BoundProgram t;
  t.fake.PushKeys({pc::kEsc});
  // At 40 characters the message passes the 28-column minimum, so the box takes the message's own
  // width.
  const std::string message(40, 'm');
  ErrorBox(message);
  ASSERT_EQ(t.fake.defined.size(), 1u);
  EXPECT_EQ(t.fake.defined[0].columns, 40);
  EXPECT_NE(std::find(t.fake.log.begin(), t.fake.log.end(), "WriteAt 1,1 " + message), t.fake.log.end());
}

TEST(ErrorBox, OnTheDosScreenWritesTheMessageAndDoesNotWait) {
  BoundProgram t;
  // Selects the console path. No key is queued, since this path must finish without reading one.
  t.fake.dosScreen = true;
  t.fake.task.name.Assign("EDIT");
  ErrorBox("File not found");
  EXPECT_EQ(Lines(t.console.Output()),
            (std::vector<std::string>{"************* ERROR ***************", "Task: EDIT", "Message: File not found",
                                      "***********************************"}));
  EXPECT_TRUE(t.fake.defined.empty());
  // The tone is the same on both screens; only the box and the wait are left out here.
  EXPECT_EQ(t.speaker.Events(), (std::vector<bios::RecordingSpeaker::Event>{{400}, {0}}));
}

}  // namespace
}  // namespace common
