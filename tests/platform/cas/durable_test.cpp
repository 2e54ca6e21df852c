// The queue on a disk that fills up: no state moves on in memory alone, no
// call starts that could not be recorded, and once the disk takes writes
// again every page of every fax has gone out once.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <map>

#include "platform/cas/driver/dos_names.h"
#include "platform/cas/driver/journal.h"
#include "tests/support/cas_test.h"
#include "tests/support/temp_folder.h"
#include "platform/host/durable_file.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::Word;
using support::CasTest;

namespace {

// Every state of an event's control file the queue tried to write, written
// or not: a call begins with status 2, and each rise of pages done while
// sending is a page the line carried.
class PageLedger {
 public:
  void Saw(const fs::path& file, std::span<const std::uint8_t> bytes) {
    const std::string name = file.filename().string();
    if (name.size() != 10 || name[0] != 'E' || name.substr(6) != ".CTL" || bytes.size() < 383) return;
    const int handle = std::stoi(name.substr(1, 5));
    const std::vector<std::uint8_t> b(bytes.begin(), bytes.end());
    const int status = Word(b, 2), done = Word(b, 131);
    int& last = lastDone_[handle];
    if (status == 2) last = done;
    for (; status == 3 && last < done; ++last) ++carried_[handle][last + 1];
  }
  // How often each page of the event went over the line.
  std::map<int, int> Carried(int handle) const {
    const auto it = carried_.find(handle);
    return it == carried_.end() ? std::map<int, int>{} : it->second;
  }

 private:
  std::map<int, int> lastDone_;
  std::map<int, std::map<int, int>> carried_;
};

class FullDiskTest : public CasTest {
 protected:
  void SetUp() override {
    hooks_.notice = [this](const std::string& line) { notices_.push_back(line); };
    WriteText("THREE.TXT", 130);  // three pages
    Boot();
    Attach();
  }
  // The ledger sees every write; while the disk is full none succeeds.
  void Attach() {
    driver->SetQueueWriter([this](const fs::path& file, std::span<const std::uint8_t> bytes) {
      ledger_.Saw(file, bytes);
      return !full_ && host::WriteWhole(file, bytes.data(), bytes.size());
    });
  }
  void Restart() {
    CasTest::Restart();
    Attach();
  }
  std::string Notices() const {
    std::string all;
    for (const std::string& line : notices_) all += line + "\n";
    return all;
  }
  const std::map<int, int> kEachPageOnce{{1, 1}, {2, 1}, {3, 1}};

  bool full_ = false;
  PageLedger ledger_;
  std::vector<std::string> notices_;
};

TEST_F(FullDiskTest, NoCallStartsThatCannotBeRecordedAndAllGoOnceTheDiskIsFree) {
  std::vector<std::uint16_t> handles;
  for (int i = 0; i < 3; ++i) handles.push_back(static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"})));
  full_ = true;
  for (int i = 0; i < 5; ++i) engine_->RunUntilIdle();
  EXPECT_EQ(List(0, 0, 1), handles);  // all still waiting, on disk and in memory
  EXPECT_NE(Notices().find("cannot be written to C:\\CAS\\QUEUE\\"), std::string::npos) << Notices();
  EXPECT_EQ(notices_.size(), 1u);  // told once, not at every look

  full_ = false;
  engine_->RunUntilIdle();
  for (std::uint16_t handle : handles) {
    EXPECT_EQ(StatusIn(2, handle), 0) << handle;
    EXPECT_EQ(ledger_.Carried(handle), kEachPageOnce) << handle;
  }
  EXPECT_NE(Notices().find("written to the queue at last"), std::string::npos) << Notices();
}

// The disk fills during page 2: what the call reached cannot be recorded, so
// the line hangs up and holds the event; freed, the disk gets the held state,
// and the next call carries page 3 only. A shutdown writes what is held when
// it can.
TEST_F(FullDiskTest, ACallWhoseProgressCannotBeWrittenHangsUpAndGoesOnLater) {
  for (bool restartBetween : {false, true}) {
    SCOPED_TRACE(restartBetween);
    const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}));
    while (Status().PagesDone() < 1) ASSERT_TRUE(engine_->Step());
    full_ = true;
    while (engine_->Step()) {
    }
    EXPECT_EQ(StatusIn(2, handle), std::nullopt);
    EXPECT_EQ(Status().PagesDone(), 1);  // memory keeps what the disk has
    full_ = false;
    if (restartBetween) Restart();
    engine_->RunUntilIdle();
    EXPECT_EQ(StatusIn(2, handle), 0);
    EXPECT_EQ(ledger_.Carried(handle), kEachPageOnce);
    const std::vector<cas::JournalEntry> journal = cas::ReadJournal(driver->JournalPath());
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2].outcome, cas::JournalOutcome::kUnsaved);
    EXPECT_EQ(journal[journal.size() - 2].text, "Sending");  // the state it could not write
    EXPECT_EQ(journal.back().tries, 2);
    machine.Clock().Advance(std::chrono::minutes(1));  // past its linger time
  }
}

// The end of a call that cannot be written stays held: the fax is not taken
// up again while the disk is full, and is completed once it is free.
TEST_F(FullDiskTest, AnEndThatCannotBeWrittenIsNotSentAgain) {
  const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}));
  while (Status().PagesDone() < 3) ASSERT_TRUE(engine_->Step());
  full_ = true;
  for (int i = 0; i < 3; ++i) engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, handle), std::nullopt);
  full_ = false;
  EXPECT_EQ(Status().code, 0);  // any call into the driver writes what is held
  EXPECT_EQ(StatusIn(2, handle), 0);
  EXPECT_EQ(engine_->RunUntilIdle(), 0);
  EXPECT_EQ(ledger_.Carried(handle), kEachPageOnce);
}

TEST_F(FullDiskTest, ASubmissionTheDiskCannotTakeIsRefused) {
  full_ = true;
  EXPECT_EQ(SendNow({"C:\\DOC\\THREE.TXT"}), -261);
  full_ = false;
  EXPECT_TRUE(List(0).empty());
}

// A crash in the middle of a write leaves its temporary file beside the
// old one; the next start goes on from the old one and clears it away.
TEST_F(FullDiskTest, ATemporaryFileACrashLeftIsClearedAtStart) {
  const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}));
  char name[32];
  std::snprintf(name, sizeof name, "CAS/QUEUE/E%05u.CTL.NEW", static_cast<unsigned>(handle));
  HostFile(name, std::string(10, 'x'));
  HostFile("CAS/QUEUE/QUEUE.IDX.NEW", std::string(3, 'x'));
  Restart();
  EXPECT_EQ(driver->BootMessage(), "");
  EXPECT_FALSE(fs::exists(Host("CAS/QUEUE/QUEUE.IDX.NEW")));
  EXPECT_FALSE(fs::exists(Host(name)));
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, handle), 0);
}

// A real write that fails part-way (the file size limit stands in for a full
// disk) leaves the old file whole and no temporary file behind.
TEST(WriteWhole, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryOne) {
  const support::TempFolder temp("write_whole");
  const fs::path folder = temp.Path();
  const fs::path file = folder / "E00001.CTL";
  const std::string old(100, 'o');
  ASSERT_TRUE(host::WriteWhole(file, old.data(), old.size()));
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200, 200};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(4096, 'n');
    const bool written = host::WriteWhole(file, big.data(), big.size());
    ::_exit(written ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(support::ReadFile(file), old);
  EXPECT_FALSE(fs::exists(folder / "E00001.CTL.NEW"));
}

// Files written together: when one cannot be written (its temporary name
// is taken by a folder), none is renamed and the fresh one goes again.
TEST(WriteTogether, OneFileThatCannotBeWrittenLeavesTheOthersAsTheyWere) {
  const support::TempFolder temp("write_together");
  const fs::path folder = temp.Path();
  const std::string old(48, 'o'), control(511, 'c'), index(80, 'i');
  ASSERT_TRUE(host::WriteWhole(folder / "QUEUE.IDX", old.data(), old.size()));
  const auto bytes = [](const std::string& s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  fs::create_directory(folder / "QUEUE.IDX.NEW");
  const host::WholeFile files[] = {{folder / "E00001.CTL", bytes(control), true}, {folder / "QUEUE.IDX", bytes(index)}};
  EXPECT_FALSE(host::WriteTogether(files));
  EXPECT_EQ(support::ReadFile(folder / "QUEUE.IDX"), old);
  EXPECT_FALSE(fs::exists(folder / "E00001.CTL"));

  fs::remove(folder / "QUEUE.IDX.NEW");
  ASSERT_TRUE(host::WriteTogether(files));
  EXPECT_EQ(support::ReadFile(folder / "QUEUE.IDX"), index);
  EXPECT_EQ(fs::file_size(folder / "E00001.CTL"), 511u);
  EXPECT_FALSE(fs::exists(folder / "QUEUE.IDX.NEW"));
}

}  // namespace
}  // namespace cas_test
