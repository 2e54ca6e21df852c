// The timed engine on its own thread while the program's flow of control
// calls the driver through INT 2Fh: what the two threads share is what the
// ThreadSanitizer build checks, so these tests poll, abort, submit and stop
// while a call is on the line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/cas_test.h"
#include "tests/support/temp_folder.h"

namespace cas_test {

namespace fs = std::filesystem;

namespace {

// The driver as the host installs it, with the timed engine, on a fresh C:.
// A page of NOTE.TXT takes about a real second on the line at 300 bits a
// second and this time scale; QUICK.TXT goes in a few milliseconds.
class TimedDriver {
 public:
  explicit TimedDriver(const std::string& settings = "time-scale = 100\nline-speed = 300\nlinger-seconds = 1\n") {
    fs::create_directories(folder_.Path() / "CAS");
    std::ofstream(folder_.Path() / "CAS" / "CAS.INI") << settings;
    std::string text;
    for (int i = 0; i < 60; ++i) text += "a line of seventy characters or so, to make the page take its time\r\n";
    std::ofstream(folder_.Path() / "NOTE.TXT", std::ios::binary) << text;
    std::ofstream(folder_.Path() / "QUICK.TXT", std::ios::binary) << "one line\r\n";
    drives_.Map('C', folder_.Path());
    Boot();
  }

  void Boot() {
    cas_ = cas::InstallCasDriver(machine_, drives_);
    ASSERT_NE(cas_.driver, nullptr);
  }
  void Shutdown() { cas_.driver.reset(); }
  cas::CasDriver& Driver() { return *cas_.driver; }

  std::int16_t Send(const std::string& path, const std::string& dial = "T0201234567") {
    support::TaskFile task;
    task.paths = {path};
    task.dial = dial;
    return support::SubmitTaskFile(machine_, folder_.Path(), task);
  }
  std::int16_t CurrentStatus() { return support::Word(support::CurrentEventArea(machine_), 2); }
  std::int16_t Abort() {
    pc::RegisterRecord regs;
    regs.AX = 0xCB02;
    pc::Intr(0x2F, regs);
    return static_cast<std::int16_t>(regs.AX);
  }
  // The handles of a queue with this status, oldest first.
  std::vector<std::uint16_t> Handles(std::uint8_t queue, std::uint16_t status = 0xFFFF) {
    std::vector<std::uint16_t> handles;
    pc::RegisterRecord regs;
    regs.AX = 0xCB05;
    regs.CX = status;
    regs.DX = queue;
    for (pc::Intr(0x2F, regs); regs.AX == 0; pc::Intr(0x2F, regs)) {
      handles.push_back(regs.BX);
      regs.AX = 0xCB06;
    }
    return handles;
  }

 private:
  support::TempFolder folder_{"cas-timed"};
  dos::DriveMap drives_;
  pc::Machine machine_;
  cas::Installation cas_;
};

// Polls until the condition holds; a generous deadline, since the machine
// may be busy with other builds.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

constexpr std::uint8_t kTaskQueue = 0, kReceiveQueue = 1, kLogQueue = 2;
constexpr std::uint16_t kCompleted = 0, kAborted = 5;

TEST(TimedEngine, AnAbortWhileAPageIsOnTheLineEndsTheSendAsAborted) {
  TimedDriver d;
  const std::int16_t handle = d.Send("C:\\NOTE.TXT");
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(Eventually([&] { return d.CurrentStatus() == 3; }));
  EXPECT_EQ(d.Abort(), 0);
  ASSERT_TRUE(Eventually([&] { return !d.Handles(kLogQueue, kAborted).empty(); }));
  EXPECT_EQ(d.Handles(kLogQueue, kAborted), std::vector<std::uint16_t>{static_cast<std::uint16_t>(handle)});
  EXPECT_TRUE(d.Handles(kTaskQueue).empty());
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
  ASSERT_TRUE(Eventually([&] { return d.Handles(kLogQueue).size() == handles.size(); }));
  EXPECT_EQ(d.Handles(kLogQueue, kCompleted), handles);
  EXPECT_TRUE(d.Handles(kTaskQueue).empty());
}

TEST(TimedEngine, AFaxRingingDuringASendIsReceivedAfterIt) {
  TimedDriver d("time-scale = 2000\nline-speed = 300\n");
  ASSERT_GT(d.Send("C:\\NOTE.TXT"), 0);
  // On a very busy machine the short page may be gone before a poll sees it.
  ASSERT_TRUE(Eventually([&] { return d.CurrentStatus() == 3 || !d.Handles(kLogQueue).empty(); }));
  d.Driver().SimulateIncoming({"CALLER", "", 1, {}});
  ASSERT_TRUE(Eventually([&] { return d.Handles(kReceiveQueue, kCompleted).size() == 1; }));
  EXPECT_EQ(d.Handles(kLogQueue, kCompleted).size(), 1u) << "the send was not cut off by the call";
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
  EXPECT_EQ(d.Handles(kTaskQueue).size() + d.Handles(kLogQueue).size(), 2u);
}

}  // namespace
}  // namespace cas_test
