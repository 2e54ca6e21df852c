/*
 * Checks the wait for a key and the chain of background procedures that runs during it. A program
 * adds itself by fetching the current procedure, setting its own and calling the fetched one from
 * it. The environment's own procedure at the end of the chain calls the outside service, unless
 * switching is locked. Further tests cover the BIOS view of the same keys, the speaker, and
 * presenting the screen before a wait.
 */
#include "platform/bios/bios.h"
#include "tests/support/env_test.h"

namespace env::testing {
namespace {

using support::EnvTest;

using KeyboardTest = EnvTest;

TEST_F(KeyboardTest, ChainRunsWhileReadKeyTextWaits) {
  std::vector<std::string> ran;
  BackgroundProc own;
  Keyboard().GetBackgroundProc(own);
  // The fetched procedure is captured by copy, and calling it passes control on. Without that call
  // the rest of the chain, with the outside service at its end, would not run.
  Keyboard().SetBackgroundProc([&, own] {
    ran.push_back("first");
    own();
  });
  BackgroundProc first;
  Keyboard().GetBackgroundProc(first);
  Keyboard().SetBackgroundProc([&, first] {
    ran.push_back("second");
    first();
  });
  Term().PushScript("Idle Idle x");
  KeyText key;
  Keyboard().ReadKeyText(key);
  EXPECT_EQ(key, pc::CharKey('x'));
  // Once for each wait: the key came with the second.
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "first", "second", "first"}));
}

// A hand-over from outside that shows a box waits for a key: the monitor's
// poll must go on meanwhile.
TEST_F(KeyboardTest, AKeyWaitInsideAnOutsideCallRunsTheChain) {
  int polls = 0;
  BackgroundProc own;
  Keyboard().GetBackgroundProc(own);
  Keyboard().SetBackgroundProc([&, own] {
    ++polls;
    own();
  });
  KeyText inner;
  bool served = false;
  Environment().SetOutsideService([&] {
    if (served) return;
    // Set before the inner wait, so that a call arriving during it or later returns at once and
    // does not take the key meant for the outer wait.
    served = true;
    Keyboard().ReadKeyText(inner);
  });
  Term().PushScript("Idle a b");
  KeyText key;
  Keyboard().ReadKeyText(key);
  EXPECT_EQ(inner, pc::CharKey('a'));
  EXPECT_EQ(key, pc::CharKey('b'));
  EXPECT_GE(polls, 2);  // the outer wait's, and the inner wait's
}

TEST_F(KeyboardTest, ChainRunsOnceEvenWhenAKeyIsWaiting) {
  int runs = 0;
  Keyboard().SetBackgroundProc([&] { ++runs; });
  Term().PushScript("a b");
  KeyText key;
  Keyboard().ReadKeyText(key);
  Keyboard().ReadKeyText(key);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(key, pc::CharKey('b'));
}

TEST_F(KeyboardTest, EmptyProcedurePutsTheEnvironmentsOwnBack) {
  BackgroundProc own;
  Keyboard().GetBackgroundProc(own);
  Keyboard().SetBackgroundProc([] {});
  // Setting an empty procedure does not leave the chain empty. The environment's own one returns,
  // which the call to the outside service below proves.
  Keyboard().SetBackgroundProc(nullptr);
  BackgroundProc now;
  Keyboard().GetBackgroundProc(now);
  ASSERT_TRUE(now);
  int served = 0;
  Environment().SetOutsideService([&] { ++served; });
  now();
  EXPECT_EQ(served, 1);
}

TEST_F(KeyboardTest, OutsideServiceWaitsWhileSwitchingIsLocked) {
  int served = 0;
  Environment().SetOutsideService([&] { ++served; });
  EnvServiceTable& services = Environment().Services();
  services.LockSwitching();
  services.LockSwitching();
  Term().PushScript("a");
  KeyText key;
  Keyboard().ReadKeyText(key);
  EXPECT_EQ(served, 0);
  // The locks are counted: after two, one unlock leaves the depth at 1, and the service still has
  // to wait.
  services.UnlockSwitching();
  Term().PushScript("b");
  Keyboard().ReadKeyText(key);
  EXPECT_EQ(served, 0);
  services.UnlockSwitching();
  services.UnlockSwitching();  // one too many stays at zero
  EXPECT_EQ(Environment().SwitchLockDepth(), 0);
  Term().PushScript("c");
  Keyboard().ReadKeyText(key);
  EXPECT_EQ(served, 1);
}

// The inner wait takes i and the outer one o. While the chain runs, a wait made from it does not
// start it again, so a poll that shows a box cannot recurse. The service is reached once, by the
// call to own after the inner wait is over.
TEST_F(KeyboardTest, KeyWaitInsideTheChainDoesNotEnterItAgain) {
  int depth = 0, deepest = 0, served = 0;
  Environment().SetOutsideService([&] { ++served; });
  BackgroundProc own;
  Keyboard().GetBackgroundProc(own);
  Keyboard().SetBackgroundProc([&, own] {
    deepest = std::max(deepest, ++depth);
    KeyText inner;
    if (depth == 1) Keyboard().ReadKeyText(inner);  // an error box of a poll
    --depth;
    own();
  });
  Term().PushScript("i o");
  KeyText key;
  Keyboard().ReadKeyText(key);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(served, 1);  // at the chain's end, not in the wait inside it
  EXPECT_EQ(key, pc::CharKey('o'));
}

TEST_F(KeyboardTest, ScriptThatRanOutFailsTheWait) {
  Term().SetIdleLimit(std::chrono::milliseconds(5));
  KeyText key;
  EXPECT_THROW(Keyboard().ReadKeyText(key), screen::KeysExhausted);
}

TEST_F(KeyboardTest, BiosSeesTheSameKeysWithoutTakingThem) {
  bios::KeySource& keys = Environment().BiosDevices().keys;
  EXPECT_FALSE(keys.KeyWaiting());
  Term().PushScript("F2 a");
  // Peeking twice gives the same word, so the key stays queued for ReadKeyText. The a behind it
  // then goes to the BIOS read, which shows that both take from one queue.
  EXPECT_EQ(keys.PeekKey(), bios::KeyWord(pc::scan::F2, 0));
  EXPECT_EQ(keys.PeekKey(), bios::KeyWord(pc::scan::F2, 0));
  KeyText key;
  Keyboard().ReadKeyText(key);
  EXPECT_EQ(key, pc::ExtendedKey(pc::scan::F2));
  EXPECT_EQ(keys.ReadKey(), bios::KeyWord(0, 'a'));
}

TEST_F(KeyboardTest, SpeakerRingsTheBell) {
  bios::Speaker& speaker = Environment().BiosDevices().speaker;
  speaker.Sound(400);
  speaker.NoSound();
  EXPECT_EQ(Term().BellCount(), 1);
}

TEST_F(KeyboardTest, ScreenIsPresentedBeforeEachWait) {
  WindowHandle w = MakeOpen(10, 1, 5, 5, 20, 7, "");
  Windows().WriteAt(w, 1, 1, "before");
  Term().PushScript("a");
  KeyText key;
  const int presents = Term().PresentCount();
  Keyboard().ReadKeyText(key);
  EXPECT_GT(Term().PresentCount(), presents);
  EXPECT_EQ(Term().Line(6).substr(5, 6), "before");
}

}  // namespace
}  // namespace env::testing
