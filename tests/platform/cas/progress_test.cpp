// What the line tells the queue while a page is still going out.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/cas/engine/call_runner.h"
#include "tests/support/cas_test.h"
#include "tests/support/timed_driver.h"
#include "tests/support/temp_folder.h"

namespace cas_test {

namespace fs = std::filesystem;

namespace {

struct SeenReport {
  std::uint16_t handle;
  cas::Progress progress;
};

// Hands out one job and keeps every report; refuses reports once aborted.
class RecordingSink : public cas::LineSink {
 public:
  std::optional<cas::Job> job;
  std::vector<SeenReport> reports;
  bool aborted = false;

  std::optional<cas::Job> TakeDueJob(cas::TaskChoice = cas::TaskChoice::kAll) override { return std::exchange(job, std::nullopt); }
  bool Report(std::uint16_t handle, const cas::Progress& progress) override {
    if (aborted) return false;
    reports.push_back({handle, progress});
    return true;
  }
  void Finish(std::uint16_t, cas::Code) override {}
  std::uint16_t BeginReceive(const std::string&, const std::string&, const cas::Caller&) override { return 77; }
  bool StoreReceivedPage(std::uint16_t, const std::vector<std::uint8_t>&) override { return true; }
};

class PartwayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two pages of the first file, one of the second.
    std::string text;
    for (int i = 0; i < 70; ++i) text += "a line of the first document\r\n";
    std::ofstream(folder_ / "A.TXT", std::ios::binary) << text;
    std::ofstream(folder_ / "B.TXT", std::ios::binary) << "short\r\n";
    cas::Job job;
    job.handle = 5;
    job.dialString = "T0201234567";
    job.files = {{folder_ / "A.TXT", 0}, {folder_ / "B.TXT", 0}};
    sink_.job = job;
  }

  // Halfway through the next step, then the step itself; the report made
  // halfway, when there was one.
  std::optional<cas::Progress> Halfway(cas::CallRunner& runner) {
    const std::size_t before = sink_.reports.size();
    runner.ReportPartway(runner.NextDelay() / 2);
    std::optional<cas::Progress> seen;
    if (sink_.reports.size() > before) seen = sink_.reports.back().progress;
    runner.DoStep();
    return seen;
  }

  support::TempFolder temp_{"cas_partway"};
  fs::path folder_ = temp_.Path();
  RecordingSink sink_;
};

TEST_F(PartwayTest, APageGoingOutCountsItsBytesAndTheConnectTime) {
  cas::CallRunner runner(sink_, cas::DriverSettings{});
  ASSERT_TRUE(runner.StartNext());
  runner.DoStep();                       // dialled
  EXPECT_FALSE(Halfway(runner));         // no connect time before the answer
  const std::optional<cas::Progress> page1 = Halfway(runner);
  ASSERT_TRUE(page1);
  const cas::Progress done1 = sink_.reports.back().progress;
  EXPECT_EQ(page1->status, cas::kSending);
  EXPECT_EQ(page1->pagesDone, 0);
  EXPECT_EQ(page1->totalPages, 3);
  EXPECT_NEAR(page1->fileBytes, done1.fileBytes / 2, 1);
  EXPECT_NEAR(page1->connectSeconds, done1.connectSeconds / 2, 1);
  EXPECT_GT(page1->connectSeconds, 0);

  const std::optional<cas::Progress> page2 = Halfway(runner);
  ASSERT_TRUE(page2);
  const cas::Progress done2 = sink_.reports.back().progress;
  EXPECT_EQ(page2->pagesDone, 1);
  EXPECT_EQ(page2->fileIndex, 0);
  EXPECT_GT(page2->fileBytes, done1.fileBytes);
  EXPECT_LT(page2->fileBytes, done2.fileBytes);
  EXPECT_GT(page2->connectSeconds, done1.connectSeconds);
  EXPECT_LE(page2->connectSeconds, done2.connectSeconds);

  // The second file's page: its own record, counted from nothing.
  const std::optional<cas::Progress> page3 = Halfway(runner);
  ASSERT_TRUE(page3);
  const cas::Progress done3 = sink_.reports.back().progress;
  EXPECT_EQ(page3->fileIndex, 1);
  EXPECT_EQ(page3->pagesDone, 2);
  EXPECT_LT(page3->fileBytes, done3.fileBytes);
  EXPECT_EQ(done3.pagesDone, 3);
  for (const SeenReport& r : sink_.reports) EXPECT_EQ(r.handle, 5);
}

TEST_F(PartwayTest, AnAbortSeenPartwayHangsUp) {
  cas::CallRunner runner(sink_, cas::DriverSettings{});
  ASSERT_TRUE(runner.StartNext());
  runner.DoStep();
  runner.DoStep();  // connected
  sink_.aborted = true;
  runner.ReportPartway(1);
  EXPECT_TRUE(runner.Idle());
  EXPECT_FALSE(runner.Connected());
}

TEST_F(PartwayTest, AFaxComingInCountsTheConnectTimeOfTheReceivedEvent) {
  sink_.job.reset();
  cas::CallRunner runner(sink_, cas::DriverSettings{});
  runner.Ring({"FAR AWAY", "", 1, {}});
  ASSERT_TRUE(runner.StartNext());
  runner.DoStep();  // the event is made
  runner.DoStep();  // receiving
  ASSERT_TRUE(runner.Connected());
  runner.ReportPartway(3.5);
  ASSERT_EQ(sink_.reports.size(), 2u);
  EXPECT_EQ(sink_.reports.back().handle, 77);
  EXPECT_EQ(sink_.reports.back().progress.connectSeconds, 3);
  EXPECT_EQ(sink_.reports.back().progress.status, cas::kReceiving);
}

// The real engine on its own thread: the status window's figures move while
// the first page is still on the line.
TEST(TimedProgressTest, TheFirstPageShowsConnectTimeAndBytesBeforeItIsDone) {
  // 300 bits a second: one page of about 4 KB is some 110 line seconds, a
  // little over one real second at this scale.
  support::TimedDriver driver("time-scale = 100\nline-speed = 300\n");
  const std::string text = support::TimedDriver::NoteText();
  ASSERT_GT(driver.Send("C:\\NOTE.TXT"), 0);
  bool sawPartway = false;
  std::int16_t status = 1;
  for (int i = 0; i < 400 && status != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<std::uint8_t> area = driver.CurrentEventArea();
    status = support::Word(area, 2);
    const std::int32_t sent = area[386] | (area[387] << 8) | (area[388] << 16) | (area[389] << 24);
    const int seconds = area[125] * 60 + area[124];
    if (status == 3 && support::Word(area, 131) == 0 && sent > 0 && sent < static_cast<std::int32_t>(text.size()) &&
        seconds > 0)
      sawPartway = true;
  }
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(sawPartway);
}

}  // namespace
}  // namespace cas_test
