/*
 * Feeds a front end from scripts, text and a pipe, and reads back the screen it was given.
 * Scripted keys come out in the order they were queued; an Idle step holds back those behind it
 * until WaitForInput is called. Waiting also lets bytes arrive from the pipe and shows when it has
 * ended.
 */
#include "platform/screen/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace screen {
namespace {

TEST(Headless, GivesScriptedKeysInOrderAndIdleStepsAsWaits) {
  HeadlessFrontEnd term;
  term.PushScript("a Idle Enter");
  term.PushText("é");
  // Idle is a step but not a key, so a, Enter and é make 3.
  EXPECT_EQ(term.KeysLeft(), 3u);
  EXPECT_EQ(term.TakeKey(), pc::CharKey('a'));
  EXPECT_FALSE(term.KeyReady());
  EXPECT_EQ(term.TakeKey(), std::nullopt);
  term.WaitForInput(std::chrono::milliseconds(50));
  EXPECT_EQ(term.TakeKey(), pc::kEnter);
  EXPECT_EQ(term.TakeKey(), pc::CharKey('\x82'));
  EXPECT_TRUE(term.InputEnded());
}

TEST(Headless, WaitingPastTheScriptFails) {
  HeadlessFrontEnd term;
  term.SetIdleLimit(std::chrono::milliseconds(3));
  EXPECT_THROW(
      {
        for (int i = 0; i < 100; ++i) term.WaitForInput(std::chrono::milliseconds(50));
      },
      KeysExhausted);
}

TEST(Headless, KeepsThePresentedScreenAsText) {
  HeadlessFrontEnd term;
  CellScreen screen;
  screen.Put(0, 0, "\xC9\xCD Menu", 0x1F);
  screen.Put(24, 78, "xyz", 0x07);
  term.Present(screen);
  EXPECT_EQ(term.Line(1).substr(0, 7), "\xC9\xCD Menu");
  // Line counts from 1, Put from 0. Each frame character takes 3 bytes in UTF-8, so 7 cells become
  // 11 bytes.
  EXPECT_EQ(term.Utf8Line(1).substr(0, 11), "╔═ Menu");
  // The row ends at column 79, so the z is cut off.
  EXPECT_EQ(term.Line(25).substr(78), "xy");
  EXPECT_EQ(term.Screen().At(0, 0).attribute, 0x1F);
  const std::string text = term.Utf8Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

TEST(Headless, TakesKeysFromAByteStream) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  HeadlessFrontEnd term;
  term.PushScript("F1");
  term.ReadKeysFrom(fds[0]);
  ASSERT_EQ(write(fds[1], "q\x1b[B", 4), 4);
  EXPECT_EQ(term.TakeKey(), pc::ExtendedKey(pc::scan::F1));
  term.WaitForInput(std::chrono::milliseconds(100));
  EXPECT_EQ(term.TakeKey(), pc::CharKey('q'));
  EXPECT_EQ(term.TakeKey(), pc::ExtendedKey(pc::scan::Down));
  // No key is left, but the open write end could still bring more.
  EXPECT_FALSE(term.InputEnded());
  close(fds[1]);
  term.WaitForInput(std::chrono::milliseconds(100));
  EXPECT_TRUE(term.InputEnded());
  close(fds[0]);
}

}  // namespace
}  // namespace screen
