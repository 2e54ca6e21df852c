// One driver per queue directory: a second one on the same queue neither
// answers nor touches a file of it, and names the holder.
#include <unistd.h>

#include <map>

#include "platform/cas/driver/queue_lock.h"
#include "tests/support/cas_test.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::CasTest;

namespace {

using QueueLockTest = CasTest;

std::map<std::string, std::vector<std::uint8_t>> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> bytes;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string content = support::ReadFile(entry.path());
    bytes[entry.path().string()] = {content.begin(), content.end()};
  }
  return bytes;
}

TEST_F(QueueLockTest, SecondDriverOnTheSameQueueRefusesAndChangesNothing) {
  Boot();
  WriteText("A.TXT", 3);
  ASSERT_GT(SendNow({"C:\\DOC\\A.TXT"}), 0);
  const auto before = FolderBytes(root);

  pc::Machine other;
  cas::Installation second = cas::InstallCasDriver(other, drives, {});
  EXPECT_FALSE(second.driver);
  EXPECT_EQ(second.queueHolder, getpid());
  EXPECT_NE(second.message.find(std::to_string(getpid())), std::string::npos) << second.message;
  EXPECT_EQ(FolderBytes(root), before);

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
    cas::QueueLock::Attempt second = cas::QueueLock::Take(folder);
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.taken);
    EXPECT_EQ(second.holder, getpid());
  }
  EXPECT_TRUE(cas::QueueLock::Take(folder).lock);
}

}  // namespace
}  // namespace cas_test
