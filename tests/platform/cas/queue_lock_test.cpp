// One driver per queue directory: a second one on the same queue neither
// answers nor touches a file of it, and names the holder.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/cas/driver/queue_lock.h"
#include "tests/support/cas_test.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::CasTest;

namespace {

using QueueLockTest = CasTest;

TEST_F(QueueLockTest, SecondDriverOnTheSameQueueRefusesAndChangesNothing) {
  Boot();
  WriteText("A.TXT", 3);
  ASSERT_GT(SendNow({"C:\\DOC\\A.TXT"}), 0);
  const auto before = support::FolderBytes(root);

  pc::Machine other;
  cas::Installation second = cas::InstallCasDriver(other, drives, {});
  EXPECT_FALSE(second.driver);
  EXPECT_EQ(second.queueHolder, getpid());
  EXPECT_NE(second.message.find(std::to_string(getpid())), std::string::npos) << second.message;
  EXPECT_EQ(support::FolderBytes(root), before);

  // Once the first has gone, the queue is free again.
  driver.reset();
  cas::Installation third = cas::InstallCasDriver(other, drives, {});
  EXPECT_TRUE(third.driver) << third.message;
  EXPECT_EQ(third.queueHolder, 0);
}

TEST(QueueLock, HolderIdIsInTheFileAndTheLockGoesWithItsObject) {
  const support::TempFolder queue("queue-lock");
  const fs::path& folder = queue.Path();
  {
    cas::QueueLock::Attempt first = cas::QueueLock::Take(folder);
    ASSERT_TRUE(first.lock) << first.error;
    std::ifstream in(folder / cas::kQueueLockFile);
    int pid = 0;
    in >> pid;
    EXPECT_EQ(pid, getpid());
    // The refusal has to hold within one process too. A POSIX record lock set with fcntl would not
    // do, as the process holding it is granted it again.
    cas::QueueLock::Attempt second = cas::QueueLock::Take(folder);
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.taken);
    EXPECT_EQ(second.holder, getpid());
  }
  // The first attempt went out of scope at the brace above, and its lock with it.
  EXPECT_TRUE(cas::QueueLock::Take(folder).lock);
}

// Tools beside no driver: readers share the lock and write nothing to its
// file, which goes on naming the driver; a driver waits a moment for a
// tool's lock to go, never for another driver's.
TEST(QueueLock, ToolsLeaveTheFileAsTheDriverWroteIt) {
  const support::TempFolder queue("queue-lock");
  const fs::path& folder = queue.Path();
  EXPECT_FALSE(cas::QueueLock::Take(folder, cas::LockMode::kLook).lock);
  EXPECT_FALSE(fs::exists(folder / cas::kQueueLockFile));  // a reader makes no file
  cas::QueueLock::Take(folder);                              // a driver came and went
  const std::string named = support::ReadFile(folder / cas::kQueueLockFile);
  {
    cas::QueueLock::Attempt reader = cas::QueueLock::Take(folder, cas::LockMode::kLook);
    cas::QueueLock::Attempt another = cas::QueueLock::Take(folder, cas::LockMode::kLook);
    EXPECT_TRUE(reader.lock && another.lock);
    EXPECT_FALSE(cas::QueueLock::Take(folder, cas::LockMode::kChange).lock);
    std::thread done([lock = std::move(reader.lock), other = std::move(another.lock)]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lock.reset();
      other.reset();
    });
    cas::QueueLock::Attempt driver = cas::QueueLock::Take(folder);
    done.join();
    EXPECT_TRUE(driver.lock) << driver.error;
    cas::QueueLock::Attempt refused = cas::QueueLock::Take(folder, cas::LockMode::kLook);
    EXPECT_FALSE(refused.lock);
    EXPECT_EQ(refused.holder, getpid());
  }
  EXPECT_TRUE(cas::QueueLock::Take(folder, cas::LockMode::kChange).lock);
  EXPECT_EQ(support::ReadFile(folder / cas::kQueueLockFile), named);
}

}  // namespace
}  // namespace cas_test
