// One workstation per queue: a second rixo on the same drive C: refuses to
// start, names the running one and touches nothing; one on another C:
// folder runs beside it with a socket of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>
#include <utility>

#include <pwd.h>
#include <unistd.h>

#include "platform/cas/driver/queue_lock.h"
#include "tests/support/host_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/host_files.h"

namespace rixo {
namespace {

using support::Eventually;
using support::HostProcess;
namespace fs = std::filesystem;

std::map<std::string, std::pair<std::string, fs::file_time_type>> Tree(const fs::path& folder) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[entry.path().string()] = {support::ReadFile(entry.path()), entry.last_write_time()};
  }
  return files;
}

class OneWorkstation : public ::testing::Test {
 protected:
  OneWorkstation() {
    fs::create_directories(first_.Path());
    fs::create_directories(second_.Path());
    fs::permissions(run_.Path(), fs::perms::owner_all);
  }
  std::vector<std::string> Environment() const { return {"XDG_RUNTIME_DIR=" + run_.Path().string()}; }
  // Answers `rixo queue` on its socket: booted, its programs waiting for a key.
  bool Answers(const fs::path& c) const {
    HostProcess queue({"queue", "--drive", "C=" + c.string()}, Environment(), out_.Path());
    return queue.Wait() == 0;
  }
  // Started, holding its queue and serving its socket.
  std::unique_ptr<HostProcess> Start(const fs::path& c) {
    auto host = std::make_unique<HostProcess>(std::vector<std::string>{"--drive", "C=" + c.string()}, Environment(),
                                              out_.Path());
    const fs::path lock = c / "CAS" / "QUEUE" / cas::kQueueLockFile;
    EXPECT_TRUE(Eventually(
        [&] {
          std::ifstream in(lock);
          int pid = 0;
          return in >> pid && pid == host->Pid();
        },
        std::chrono::seconds(60)))
        << host->Err();
    // The socket comes after the boot, which a loaded machine may take long
    // over: the lock alone is no sign that the workstation is up.
    EXPECT_TRUE(Eventually(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          return Answers(c);
        },
        std::chrono::seconds(60)))
        << host->Err();
    // Settled: its programs have written what they write at start-up.
    auto last = Tree(c);
    EXPECT_TRUE(Eventually([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      auto now = Tree(c);
      return std::exchange(last, now) == now;
    }));
    return host;
  }

  support::TempFolder first_{"rixo-c1"}, second_{"rixo-c2"}, run_{"rixo-run"}, out_{"rixo-out"};
};

TEST_F(OneWorkstation, SecondOnTheSameDriveRefusesWithTheFirstOnesIdAndChangesNothing) {
  std::unique_ptr<HostProcess> running = Start(first_.Path());
  const auto before = Tree(first_.Path());
  HostProcess second({"--drive", "C=" + first_.Path().string()}, Environment(), out_.Path());
  EXPECT_EQ(second.Wait(), 2);
  const std::string said = second.Err();
  EXPECT_NE(said.find("process " + std::to_string(running->Pid())), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(second.Out(), "");
  EXPECT_EQ(Tree(first_.Path()), before);
  EXPECT_EQ(running->EndInput(), 3);
}

TEST_F(OneWorkstation, WorkstationsOnTwoDrivesRunSideBySide) {
  std::unique_ptr<HostProcess> one = Start(first_.Path());
  std::unique_ptr<HostProcess> two = Start(second_.Path());
  EXPECT_EQ(std::distance(fs::directory_iterator(run_.Path()), fs::directory_iterator()), 2);
  EXPECT_EQ(one->EndInput(), 3);
  EXPECT_EQ(two->EndInput(), 3);
}

}  // namespace
}  // namespace rixo

namespace rixo {
namespace {

// Another user made the private folder in /tmp first: the workstation,
// which could not be reached, says so at start and does not start. As
// root, with a user of the system's own whose folder is then root's.
TEST(SocketFolder, AnotherUsersFolderInTmpIsNamedAtStart) {
  const passwd* user = getpwnam("daemon");
  if (geteuid() != 0 || !user) GTEST_SKIP() << "needs root and the user daemon";
  const fs::path folder = "/tmp/rixo-" + std::to_string(user->pw_uid);
  std::error_code ec;
  if (fs::exists(folder, ec)) GTEST_SKIP() << folder << " is there already";
  ASSERT_TRUE(fs::create_directory(folder));
  support::TempFolder c{"rixo-c"}, out{"rixo-out"};
  static_cast<void>(chown(c.Path().c_str(), user->pw_uid, user->pw_gid));
  static_cast<void>(chown(out.Path().c_str(), user->pw_uid, user->pw_gid));
  HostProcess host({"--drive", "C=" + c.Path().string()}, {}, out.Path(), RIXO_BINARY,
                   std::make_pair(user->pw_uid, user->pw_gid));
  const int code = host.EndInputWithin(std::chrono::seconds(20));
  fs::remove(folder, ec);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(host.Err(), "rixo: no control socket can be made: " + folder.string() +
                            " belongs to another user; set XDG_RUNTIME_DIR to a folder of your own, or remove that "
                            "folder, and start again\n");
}

}  // namespace
}  // namespace rixo
