// The timed engine on its own thread while the program's flow of control
// calls the driver through INT 2Fh: what the two threads share is what the
// ThreadSanitizer build checks, so these tests poll, abort, submit and stop
// while a call is on the line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/timed_driver.h"

namespace cas_test {

namespace fs = std::filesystem;

namespace {

using support::TimedDriver;

// Thirty seconds: the machine may be busy with other builds.
bool Eventually(const std::function<bool()>& condition) { return support::Eventually(condition, std::chrono::seconds(30)); }

constexpr std::uint8_t kTaskQueue = 0, kReceiveQueue = 1, kLogQueue = 2;
constexpr std::uint16_t kCompleted = 0, kAborted = 5;

TEST(TimedEngine, AnAbortWhileAPageIsOnTheLineEndsTheSendAsAborted) {
  TimedDriver d;
  const std::int16_t handle = d.Send("C:\\NOTE.TXT");
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(Eventually([&] { return d.CurrentStatus() == 3; }));
  EXPECT_EQ(d.Abort(), 0);
  ASSERT_TRUE(Eventually([&] { return !d.List(kLogQueue, 0, kAborted).empty(); }));
  EXPECT_EQ(d.List(kLogQueue, 0, kAborted), std::vector<std::uint16_t>{static_cast<std::uint16_t>(handle)});
  EXPECT_TRUE(d.List(kTaskQueue).empty());
}

TEST(TimedEngine, TasksSubmittedWhileOneIsSentAllGoOutInTurn) {
  TimedDriver d("time-scale = 10000\n");
  std::vector<std::uint16_t> handles;
  for (int i = 0; i < 5; ++i) {
    const std::int16_t handle = d.Send(i % 2 ? "C:\\NOTE.TXT" : "C:\\QUICK.TXT");
    ASSERT_GT(handle, 0);
    handles.push_back(static_cast<std::uint16_t>(handle));
    (void)d.CurrentStatus();
  }
  ASSERT_TRUE(Eventually([&] { return d.List(kLogQueue).size() == handles.size(); }));
  EXPECT_EQ(d.List(kLogQueue, 0, kCompleted), handles);
  EXPECT_TRUE(d.List(kTaskQueue).empty());
}

TEST(TimedEngine, AFaxRingingDuringASendIsReceivedAfterIt) {
  TimedDriver d("time-scale = 2000\nline-speed = 300\n");
  ASSERT_GT(d.Send("C:\\NOTE.TXT"), 0);
  // On a very busy machine the short page may be gone before a poll sees it.
  ASSERT_TRUE(Eventually([&] { return d.CurrentStatus() == 3 || !d.List(kLogQueue).empty(); }));
  d.Driver().SimulateIncoming({"CALLER", "", 1, {}});
  ASSERT_TRUE(Eventually([&] { return d.List(kReceiveQueue, 0, kCompleted).size() == 1; }));
  EXPECT_EQ(d.List(kLogQueue, 0, kCompleted).size(), 1u) << "the send was not cut off by the call";
}

// Stopping mid-call joins the engine's thread; what it had written is a
// queue the next boot reads without complaint.
TEST(TimedEngine, StoppingWhileAPageIsOnTheLineLeavesAQueueTheNextBootReads) {
  TimedDriver d;
  ASSERT_GT(d.Send("C:\\NOTE.TXT"), 0);
  ASSERT_GT(d.Send("C:\\QUICK.TXT"), 0);
  ASSERT_TRUE(Eventually([&] { return d.CurrentStatus() == 3; }));
  d.Shutdown();
  d.Boot();
  EXPECT_EQ(d.Driver().BootMessage().find("damaged"), std::string::npos) << d.Driver().BootMessage();
  EXPECT_EQ(d.Driver().BootMessage().find("cannot be read"), std::string::npos) << d.Driver().BootMessage();
  EXPECT_EQ(d.List(kTaskQueue).size() + d.List(kLogQueue).size(), 2u);
}

}  // namespace
}  // namespace cas_test
