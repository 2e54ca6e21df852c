// A call's progress is written with the queue's lock let go: a submission
// goes ahead meanwhile and answers once its own task is on disk, and a call
// that changes the same event waits for that write and has the last word.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>

#include "platform/cas/driver/dos_names.h"
#include "platform/cas/driver/event_queue.h"
#include "platform/cas/driver/queue_line.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"
#include "platform/host/durable_file.h"

namespace cas {
namespace {

namespace fs = std::filesystem;

Event Task() {
  Event event;
  event.header.kind = kKindSend;
  event.header.fileCount = 1;
  event.header.dialString.Assign("5551234");
  FileTransferRecord file{};
  file.path.Assign("C:\\A.TXT");
  event.files.push_back(file);
  return event;
}

class QueueProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(queueFolder_);
    std::ofstream(folder_.Path() / "A.TXT") << "a line\r\n";
    drives_.Map('C', folder_.Path());
    queue_.Open();
    // Writes of the running event's control file wait while held.
    queue_.SetWriter([this](const fs::path& file, std::span<const std::uint8_t> bytes) {
      if (file.filename() == ControlName(running_)) {
        std::unique_lock lock(mutex_);
        inWrite_ = true;
        released_.wait(lock, [this] { return !held_; });
        inWrite_ = false;
      }
      return host::WriteWhole(file, bytes.data(), bytes.size());
    });
    ASSERT_GT(queue_.Submit(Task()), 0);
    const std::optional<Job> job = line_.TakeDueJob();
    ASSERT_TRUE(job);
    running_ = job->handle;
  }

  static std::string ControlName(std::uint16_t handle) {
    char name[16];
    std::snprintf(name, sizeof name, "E%05u.CTL", static_cast<unsigned>(handle));
    return name;
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }
  // Lets a held write go at the end of a test whatever happened before.
  struct Releaser {
    QueueProgressTest& test;
    ~Releaser() { test.Release(); }
  };
  bool InWrite() {
    std::lock_guard lock(mutex_);
    return inWrite_;
  }
  // A progress report of the running send that stops in its write.
  std::future<bool> ReportHeld(std::int32_t bytes) {
    Hold();
    Progress progress;
    progress.status = kSending;
    progress.totalPages = 3;
    progress.fileBytes = bytes;
    std::future<bool> report = std::async(std::launch::async, [this, progress] { return line_.Report(running_, progress); });
    EXPECT_TRUE(support::Eventually([this] { return InWrite(); }));
    return report;
  }
  // The queue as a driver starting on the folder would find it.
  std::vector<Event> OnDisk() {
    EventStore store;
    EXPECT_EQ(store.Load(queueFolder_), "");
    return store.Events();
  }

  support::TempFolder folder_;
  fs::path queueFolder_ = folder_.Path() / "CAS" / "QUEUE";
  pc::Clock clock_;
  dos::DriveMap drives_;
  EventQueue queue_{clock_, drives_, DriverSettings{}, "C:\\CAS\\QUEUE\\", queueFolder_};
  QueueLine line_{queue_};
  std::uint16_t running_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false, inWrite_ = false;
};

TEST_F(QueueProgressTest, ASubmissionGoesAheadWhileProgressIsWritten) {
  std::future<bool> report = ReportHeld(4096);
  // The submission answers while the report still waits in its write.
  std::future<Code> submitted = std::async(std::launch::async, [this] { return queue_.Submit(Task()); });
  const Releaser releaser{*this};
  ASSERT_TRUE(support::Eventually([&] { return submitted.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  const Code handle = submitted.get();
  ASSERT_GT(handle, 0);
  EXPECT_TRUE(InWrite());
  // Its task was on disk before it answered; the progress is not yet.
  std::vector<Event> disk = OnDisk();
  ASSERT_EQ(disk.size(), 2u);
  EXPECT_EQ(disk[1].handle, handle);
  EXPECT_EQ(disk[0].files[0].bytesTransmitted, 0);
  EXPECT_EQ(queue_.Snapshot(running_)->files[0].bytesTransmitted, 0);  // made in memory only once written
  Release();
  EXPECT_TRUE(report.get());
  EXPECT_EQ(queue_.Snapshot(running_)->files[0].bytesTransmitted, 4096);
  disk = OnDisk();
  ASSERT_EQ(disk.size(), 2u);
  EXPECT_EQ(disk[0].files[0].bytesTransmitted, 4096);
  EXPECT_EQ(disk[0].Status(), kSending);
}

TEST_F(QueueProgressTest, ACancelWaitsForTheProgressBeingWrittenAndHasTheLastWord) {
  std::future<bool> report = ReportHeld(2048);
  std::future<Code> cancel = std::async(std::launch::async, [this] { return queue_.CancelTask(running_); });
  // Whether or not the cancel reached the lock before the report's write
  // ends, the event ends aborted, in memory and on disk alike.
  Release();
  EXPECT_TRUE(report.get());
  EXPECT_EQ(cancel.get(), kOk);
  const std::optional<Event> ended = queue_.Snapshot(running_);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->Status(), kAborted);
  EXPECT_EQ(ended->queue, QueueId::kLog);
  const std::vector<Event> disk = OnDisk();
  ASSERT_EQ(disk.size(), 1u);
  EXPECT_EQ(disk[0].Status(), kAborted);
  EXPECT_EQ(disk[0].queue, QueueId::kLog);
}

}  // namespace
}  // namespace cas
