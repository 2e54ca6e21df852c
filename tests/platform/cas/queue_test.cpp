// What is queued and what is refused, the order the queues are searched in,
// and the queue on disk across restarts.
#include <functional>

#include "platform/cas/driver/event_store.h"
#include "platform/cas/driver/queue_lock.h"
#include "platform/cas/driver/journal.h"
#include "tests/support/cas_test.h"
#include "tests/support/temp_folder.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::PackDate;
using support::PackTime;
using support::TaskFile;
using support::StatusReply;
using support::CasTest;

namespace {

// Boots with a three-line document in place. Tasks made by Later() stay in the task queue while
// RunUntilIdle() works off what is due, so tests can mix waiting and finished events.
class QueueTest : public CasTest {
 protected:
  void SetUp() override {
    WriteText("A.TXT", 3);
    Boot();
  }
  // A task that waits until tomorrow.
  std::uint16_t Later() {
    TaskFile task;
    task.paths = {"C:\\DOC\\A.TXT"};
    task.date = PackDate(2026, 4, 4);
    // Submit returns a signed value: a handle above zero, or a negative error code. The sign is
    // checked before the cast, which would turn -520 into 65016, a plausible handle.
    const std::int16_t handle = Submit(task);
    EXPECT_GT(handle, 0);
    return static_cast<std::uint16_t>(handle);
  }
};

// List takes queue, direction, status; FindFirst takes them the other way round: status,
// direction, queue. Queue 0 holds tasks, 1 received events and 2 the log; direction 0 goes from
// the lowest handle up and 1 from the highest down.
TEST_F(QueueTest, FindWalksAQueueInBothDirections) {
  const std::vector<std::uint16_t> tasks = {Later(), Later(), Later()};
  EXPECT_LT(tasks[0], tasks[1]);
  EXPECT_LT(tasks[1], tasks[2]);
  EXPECT_EQ(List(0, 0), tasks);
  EXPECT_EQ(List(0, 1), (std::vector<std::uint16_t>{tasks[2], tasks[1], tasks[0]}));
  EXPECT_EQ(List(0, 0, 1), tasks);  // all waiting
  EXPECT_TRUE(List(0, 0, 0).empty());
  EXPECT_TRUE(List(2).empty());

  // Status 0xFFFF matches events of any status. The search then keeps its place between calls: the
  // second and third tasks follow, then -516 with handle 0, and asking once more at the end gives
  // -516 again.
  EXPECT_EQ(FindFirst(0xFFFF, 0, 0).first, 0);
  EXPECT_EQ(FindNext().second, tasks[1]);
  EXPECT_EQ(FindNext().second, tasks[2]);
  EXPECT_EQ(FindNext(), (std::pair<std::int16_t, std::uint16_t>{-516, 0}));
  EXPECT_EQ(FindNext().first, -516);
}

// Each refusal has its own code: -515 for a next without a first, -519 for a queue number out of
// range, -522 for a bad direction. A valid search that finds nothing is told apart from these by
// -516.
TEST_F(QueueTest, FindRefusesBadQueuesAndNextBeforeFirst) {
  EXPECT_EQ(FindNext().first, -515);
  EXPECT_EQ(FindFirst(0xFFFF, 0, 3).first, -519);
  EXPECT_EQ(FindFirst(0xFFFF, 2, 0).first, -522);
  EXPECT_EQ(FindFirst(0xFFFF, 0, 1), (std::pair<std::int16_t, std::uint16_t>{-516, 0}));
}

// The search stands on the first of three tasks when the middle one is sent and moves to the log.
// The next call has to give the third, neither stopping at the gap nor returning the handle that
// left.
TEST_F(QueueTest, FindNextPassesOverEventsThatLeftTheQueue) {
  const std::uint16_t first = Later();
  WriteText("B.TXT", 1);
  const std::int16_t now = SendNow({"C:\\DOC\\B.TXT"});
  const std::uint16_t last = Later();
  ASSERT_EQ(FindFirst(0xFFFF, 0, 0), (std::pair<std::int16_t, std::uint16_t>{0, first}));
  engine_->RunUntilIdle();  // the task due now goes to the log
  EXPECT_EQ(FindNext().second, last);
  EXPECT_EQ(List(2), std::vector<std::uint16_t>{static_cast<std::uint16_t>(now)});
}

// The second program has no search of its own yet, so it gets -515 although the first program's is
// open. It then starts one from the other end; once the scope closes, the first program goes on
// from tasks[0] to tasks[1], undisturbed.
TEST_F(QueueTest, EachProgramHasItsOwnSearch) {
  const std::vector<std::uint16_t> tasks = {Later(), Later()};
  ASSERT_EQ(FindFirst(0xFFFF, 0, 0).second, tasks[0]);
  {
    pc::ProgramContext& other = machine.NewProgram("OTHER", "");
    pc::ProgramScope scope(other);
    EXPECT_EQ(FindNext().first, -515);
    EXPECT_EQ(FindFirst(0xFFFF, 1, 0).second, tasks[1]);
  }
  EXPECT_EQ(FindNext().second, tasks[1]);
}

TEST_F(QueueTest, BadTasksAreRefusedAndNothingIsQueued) {
  WriteText("B.TXT", 1);
  // Each case starts from this good two-file task and spoils one thing, so the code that comes
  // back can be laid to that one change.
  auto valid = [] {
    TaskFile t;
    t.paths = {"C:\\DOC\\A.TXT", "C:\\DOC\\B.TXT"};
    return t;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int16_t code;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, std::int16_t code, auto change) {
    TaskFile t = valid();
    change(t);
    cases.push_back({what, t.Bytes(), code});
  };
  add("more records counted than written", -520, [](TaskFile& t) { t.count = 3; });
  add("fewer records counted than written", -520, [](TaskFile& t) { t.count = 1; });
  add("records before the header's end", -520, [](TaskFile& t) { t.offset = 255; });
  // A record takes 128 bytes and the header 383, so 511 is where the second record starts. Two
  // records counted from there would run one record beyond the end.
  add("records past the file's end", -520, [](TaskFile& t) { t.offset = 511; });
  add("a missing document", -770, [](TaskFile& t) { t.paths[1] = "C:\\DOC\\MISSING.TXT"; });
  add("a document in a missing folder", -771, [](TaskFile& t) { t.paths[0] = "C:\\NODIR\\A.TXT"; });
  add("a document on an unmapped drive", -771, [](TaskFile& t) { t.paths[0] = "Q:\\A.TXT"; });
  add("a folder as a document", -770, [](TaskFile& t) { t.paths[0] = "C:\\DOC"; });
  add("an empty path", -770, [](TaskFile& t) { t.paths[1] = ""; });
  add("no files", -646, [](TaskFile& t) { t.paths.clear(); });
  add("month 13", -522, [](TaskFile& t) { t.date = PackDate(2024, 13, 1); });
  add("30 February", -522, [](TaskFile& t) { t.date = PackDate(2024, 2, 30); });
  add("day 0", -522, [](TaskFile& t) { t.date = PackDate(2024, 5, 0); });
  add("25 o'clock", -522, [](TaskFile& t) { t.time = PackTime(25, 0); });
  add("minute 60", -522, [](TaskFile& t) { t.time = PackTime(12, 60); });
  add("an unknown kind", -640, [](TaskFile& t) { t.kind = 7; });
  add("a number with letters", -641, [](TaskFile& t) { t.dial = "CALL HOME"; });
  add("no number at all", -641, [](TaskFile& t) { t.dial = ""; });
  // One byte less than the 383-byte header.
  cases.push_back({"a short header", std::vector<std::uint8_t>(382, 0), -520});
  cases.push_back({"an empty file", {}, -520});
  {
    std::vector<std::uint8_t> b = valid().Bytes();
    // Overwrites the first record from its byte 15 to its last, byte 127, so no zero is left to
    // end the path inside the record.
    std::fill(b.begin() + 383 + 15, b.begin() + 383 + 128, 'A');  // a path with no end
    cases.push_back({"a path without its zero byte", b, -520});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostFile("DOC/ECFFTR.REC", c.bytes);
    EXPECT_EQ(SubmitPath("C:\\DOC\\ECFFTR.REC"), c.code);
  }
  EXPECT_EQ(SubmitPath("C:\\DOC\\NOFILE.REC"), -770);
  EXPECT_EQ(SubmitPath("C:\\NODIR\\ECFFTR.REC"), -771);
  // After all the refusals both the search and the status call find no event, which shows that
  // none was queued and then dropped with an error.
  EXPECT_EQ(FindFirst(0xFFFF, 0, 0).first, -516);
  EXPECT_EQ(Status().code, -516);
  // Nothing half-made stayed behind in the queue directory either.
  for (const auto& entry : fs::directory_iterator(Host("CAS/QUEUE"))) {
    // The running driver holds its lock file here, so that one is expected; beyond it, the index
    // is all that may remain.
    if (entry.path().filename() == cas::kQueueLockFile) continue;
    EXPECT_EQ(entry.path().extension(), ".IDX") << entry.path();
  }
  // The same file name with good content is accepted, so the refusals above came from the content
  // and left nothing that blocks a later submit.
  HostFile("DOC/ECFFTR.REC", valid().Bytes());
  EXPECT_GT(SubmitPath("C:\\DOC\\ECFFTR.REC"), 0);
}

TEST_F(QueueTest, RelativeDocumentNamesAreKeptAsFullPaths) {
  // Index 2 is drive C, counting from A as 0.
  program->currentDirectory[2] = "DOC";
  TaskFile task;
  task.paths = {"A.TXT"};
  HostFile("DOC/ECFFTR.REC", task.Bytes());
  const std::int16_t handle = SubmitPath("ECFFTR.REC");
  ASSERT_GT(handle, 0);
  // The current directory changes between submitting and sending. Had the name been kept as
  // "A.TXT" and resolved at the time of the call, the document would no longer be found.
  program->currentDirectory[2] = "";
  ASSERT_TRUE(engine_->Step());
  EXPECT_EQ(Status().FilePath(), "C:\\DOC\\A.TXT");
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), 0);
}

TEST_F(QueueTest, TheQueueOutlivesARestart) {
  const std::uint16_t waiting = Later();
  // Runs the line until the fax is in, then takes the first received event with status 0. The
  // waiting task is not due and stays where it is.
  const std::uint16_t received = [&] {
    driver->SimulateIncoming({});
    engine_->RunUntilIdle();
    return FindFirst(0, 0, 1).second;
  }();
  Restart();
  EXPECT_EQ(driver->BootMessage(), "");
  EXPECT_EQ(List(0), std::vector<std::uint16_t>{waiting});
  EXPECT_EQ(List(1, 0, 0), std::vector<std::uint16_t>{received});
  // The page file has to survive as well as the index entry, or this move would fail.
  EXPECT_EQ(Move(received, 1, "C:\\DOC\\R.PCX"), 0);
  // Handles go on growing: none held by the queues is given again.
  EXPECT_GT(Later(), received);
}

// The host goes down mid-call after two of five pages; what is on disk is all
// that is left. With a try left the send goes on from page 3 as a new try;
// without, it ends as aborted where it stood.
TEST_F(QueueTest, ASendCutOffByARestartGoesOnFromItsFirstUnconfirmedPage) {
  WriteText("LONG.TXT", 300);
  struct Case {
    std::string ini;
    std::int16_t status;
    int pagesDone;
    int tries;
  };
  for (const Case& c : {Case{"", 0, 5, 2}, Case{"tries = 1\n", 5, 2, 1}}) {
    SCOPED_TRACE(c.ini);
    // The settings are read at start, so the restart has to follow the new file.
    HostFile("CAS/CAS.INI", c.ini);
    Restart();
    const std::int16_t handle = SendNow({"C:\\DOC\\LONG.TXT"});
    while (Status().PagesDone() < 2) ASSERT_TRUE(engine_->Step());
    driver->SimulateIncoming({"CALLER", "", 3, {}});
    Restart();
    EXPECT_NE(driver->BootMessage().find(std::to_string(handle)), std::string::npos);
    // Zero also means "not seen yet". A send that wrongly began again at page 1 would pass through
    // 0 unrecorded and leave 1 here, so the check for 2 still catches it.
    int firstPageSeen = 0;
    while (engine_->Step())
      if (const StatusReply s = Status(); s.handle == handle && s.Status() == 3 && !firstPageSeen)
        firstPageSeen = s.PagesDone();
    EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), c.status);
    const std::vector<cas::JournalEntry> journal = cas::ReadJournal(driver->JournalPath());
    ASSERT_FALSE(journal.empty());
    const cas::JournalEntry& last = journal.back();
    EXPECT_EQ(last.handle, handle);
    EXPECT_EQ(last.outcome, cas::JournalOutcome::kEnded);
    EXPECT_EQ(last.pagesDone, c.pagesDone);
    // The cut-off call counts as a try. With tries left the second call ends the send as try 2
    // with all five pages; with "tries = 1" none is left, and it ends as try 1 with two pages.
    EXPECT_EQ(last.tries, c.tries);
    if (c.status == 0) {
      EXPECT_EQ(firstPageSeen, 2);  // the new call starts with page 3
    }
  }
}

// All three pages are confirmed when the restart comes, so the event goes to the log as a success
// at boot. RunUntilIdle() returning 0 shows that no call was made for it.
TEST_F(QueueTest, ASendCutOffAfterItsLastPageIsNotSentAgain) {
  WriteText("THREE.TXT", 130);
  const std::int16_t handle = SendNow({"C:\\DOC\\THREE.TXT"});
  while (Status().PagesDone() < 3) ASSERT_TRUE(engine_->Step());
  Restart();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), 0);
  EXPECT_EQ(engine_->RunUntilIdle(), 0);
}

TEST_F(QueueTest, AReceptionCutOffByARestartStaysInTheReceiveQueue) {
  driver->SimulateIncoming({"CALLER", "", 3, {}});
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(engine_->Step());  // two pages in
  const StatusReply during = Status();
  ASSERT_EQ(during.Status(), 4);
  Restart();
  // Status 5 marks it as aborted, where it was 4, receiving, before the restart.
  EXPECT_EQ(List(1, 0, 5), std::vector<std::uint16_t>{during.handle});
  EXPECT_EQ(Move(during.handle, 1, "C:\\DOC\\P1.PCX"), 0);  // what arrived can still be had
}

// The index only orders the control files and keeps the tries: lost or
// damaged, it is made again from them and the journal, and nothing waiting
// is dropped. A handle of a file on disk is never given again.
TEST_F(QueueTest, AMissingOrDamagedIndexIsMadeAgainFromTheControlFiles) {
  HostFile("CAS/CAS.INI", std::string("station = 5550100 busy\ndial-retries = 0\n"));
  Restart();
  const std::uint16_t done = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\A.TXT"}));
  engine_->RunUntilIdle();
  const std::uint16_t busy = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\A.TXT"}, "5550100"));
  engine_->RunUntilIdle();  // one try made; the next is due in 5 minutes
  driver->SimulateIncoming({"CALLER", "", 1, {}});
  engine_->RunUntilIdle();
  const std::uint16_t received = List(1).at(0);
  const std::uint16_t later = Later();
  const std::vector<cas::Event> before = driver->Events();
  ASSERT_EQ(before.size(), 4u);
  driver.reset();
  const fs::path queue = Host("CAS/QUEUE"), kept = Host("KEPT");
  // The files as they were, times too.
  const auto copy = [](const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
      if (!entry.is_regular_file()) continue;
      fs::copy_file(entry.path(), to / entry.path().filename());
      fs::last_write_time(to / entry.path().filename(), entry.last_write_time());
    }
  };
  copy(queue, kept);
  const std::string index = support::ReadFile(queue / "QUEUE.IDX");

  struct Case {
    const char* what;
    std::function<void()> damage;
    bool keptAside;
  };
  const auto flip = [&](std::size_t offset) {
    std::string bytes = index;
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
    HostFile("CAS/QUEUE/QUEUE.IDX", bytes);
  };
  const Case cases[] = {
      {"deleted", [&] { fs::remove(queue / "QUEUE.IDX"); }, false},
      {"a byte of the next handle", [&] { flip(6); }, true},
      {"a byte of an event's entry", [&] { flip(16 + 32 + 1); }, true},
      {"garbage", [&] { HostFile("CAS/QUEUE/QUEUE.IDX", std::string("garbage")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(queue);
    copy(kept, queue);
    c.damage();
    Boot();
    EXPECT_NE(driver->BootMessage().find("made again from 4 control files"), std::string::npos)
        << driver->BootMessage();
    EXPECT_EQ(fs::exists(queue / "QUEUE.BAD"), c.keptAside);
    for (const cas::Event& was : before) {
      const std::optional<cas::Event> now = driver->Snapshot(was.handle);
      ASSERT_TRUE(now) << was.handle;
      EXPECT_EQ(now->queue, was.queue) << was.handle;
      EXPECT_EQ(now->Status(), was.Status()) << was.handle;
      EXPECT_EQ(now->tries, was.tries) << was.handle;
      EXPECT_EQ(now->DueAt(), was.DueAt()) << was.handle;
    }
    EXPECT_EQ(List(0), (std::vector<std::uint16_t>{busy, later}));
    EXPECT_EQ(List(1), std::vector<std::uint16_t>{received});
    EXPECT_EQ(List(2), std::vector<std::uint16_t>{done});
    const std::uint16_t next = Later();
    EXPECT_GT(next, later);
    Restart();  // the index written at the rebuild is read as it stands
    EXPECT_EQ(driver->BootMessage(), "");
    EXPECT_EQ(List(0), (std::vector<std::uint16_t>{busy, later, next}));
    driver.reset();
  }
  Boot();
}

// Handles run from 1 again after the last: a rebuilt queue knows the
// oldest by the gap, and goes on after the newest.
TEST_F(QueueTest, ARebuiltQueueKeepsTheOrderOfHandlesThatWrapped) {
  const std::uint16_t first = Later();
  const std::uint16_t second = Later();
  driver.reset();
  const fs::path queue = Host("CAS/QUEUE");
  char name[32];
  std::snprintf(name, sizeof name, "E%05u.CTL", static_cast<unsigned>(first));
  fs::rename(queue / name, queue / "E32767.CTL");
  fs::remove(queue / "QUEUE.IDX");
  Boot();
  EXPECT_EQ(List(0), (std::vector<std::uint16_t>{32767, second}));
  EXPECT_EQ(Later(), second + 1);
}

TEST_F(QueueTest, AnEventWhoseControlFileIsGoneIsNamedAtBoot) {
  const std::uint16_t lost = Later();
  const std::uint16_t kept = Later();
  char name[32];
  // The handle is padded to five digits: handle 1 gives E00001.CTL. The file is overwritten with
  // zeros, not deleted, so it is there but describes no event.
  std::snprintf(name, sizeof name, "CAS/QUEUE/E%05u.CTL", static_cast<unsigned>(lost));
  HostFile(name, std::string(100, '\0'));
  Restart();
  EXPECT_NE(driver->BootMessage().find(std::to_string(lost)), std::string::npos);
  EXPECT_EQ(List(0), std::vector<std::uint16_t>{kept});
}

TEST_F(QueueTest, TheLogKeepsItsLimit) {
  HostFile("CAS/CAS.INI", std::string("queue-limit = 2\n"));
  Restart();
  std::vector<std::uint16_t> sent;
  for (int i = 0; i < 3; ++i) {
    sent.push_back(static_cast<std::uint16_t>(SendNow({"C:\\DOC\\A.TXT"})));
    engine_->RunUntilIdle();
  }
  // The third send pushes the oldest entry out of the log. Dropping an entry must not delete the
  // document it names, which belongs to the user.
  EXPECT_EQ(List(2), (std::vector<std::uint16_t>{sent[1], sent[2]}));
  EXPECT_TRUE(fs::exists(Host("DOC/A.TXT")));
}

// A hand-over's request id goes to disk with its event, in the same change,
// and outlives a restart, a rebuilt index and its event's move to the log;
// it goes when the event goes. The tag is for the next submission only.
TEST_F(QueueTest, ARequestTagGoesWithItsEventAcrossRestarts) {
  HostFile("CAS/CAS.INI", std::string("queue-limit = 1\n"));
  Restart();
  const cas::RequestTag tag{"job-41", "REPORT", "0201@Smith"};
  driver->TagNextSubmission(tag);
  const std::int16_t tagged = SendNow({"C:\\DOC\\A.TXT"});
  const std::int16_t plain = Later();
  ASSERT_GT(tagged, 0);
  EXPECT_FALSE(driver->Snapshot(static_cast<std::uint16_t>(plain))->request);
  Restart();
  ASSERT_TRUE(driver->FindRequest("job-41"));
  EXPECT_EQ(driver->FindRequest("job-41")->handle, tagged);
  EXPECT_EQ(*driver->FindRequest("job-41")->request, tag);
  fs::remove(Host("CAS/QUEUE/QUEUE.IDX"));
  Restart();
  ASSERT_TRUE(driver->FindRequest("job-41"));
  engine_->RunUntilIdle();  // sent: it is in the log now
  EXPECT_EQ(driver->FindRequest("job-41")->Status(), 0);
  EXPECT_FALSE(driver->FindRequest("job-4"));
  // The next send pushes it out of a log of one: the tag goes with it.
  SendNow({"C:\\DOC\\A.TXT"});
  engine_->RunUntilIdle();
  EXPECT_FALSE(driver->FindRequest("job-41"));
  for (const auto& entry : fs::directory_iterator(Host("CAS/QUEUE")))
    EXPECT_NE(entry.path().extension(), ".REQ") << entry.path();
}

// A tag a crash left before the index named its event is no one's: the
// next event of that handle, without a tag, does not take it over.
TEST(EventStoreTest, ATagLeftByACrashIsNotTheNextEventsOfItsHandle) {
  const support::TempFolder temp("cas_store");
  cas::EventStore store;
  ASSERT_EQ(store.Load(temp.Path()), "");
  cas::Event event;
  event.handle = store.NewHandle();
  support::WriteFile(store.RequestPath(event.handle), std::string(608, 'x'));
  ASSERT_TRUE(store.Add(event));
  cas::EventStore again;
  ASSERT_EQ(again.Load(temp.Path()), "");
  ASSERT_EQ(again.Events().size(), 1u);
  EXPECT_FALSE(again.Events()[0].request);
  EXPECT_FALSE(fs::exists(store.RequestPath(event.handle)));
}

// A control file no index names, as a crash between the two leaves it,
// keeps its handle.
TEST(EventStoreTest, AHandleWithAControlFileOnDiskIsNotGivenAgain) {
  const support::TempFolder temp("cas_store");
  cas::EventStore store;
  ASSERT_EQ(store.Load(temp.Path()), "");
  cas::Event first;
  first.handle = store.NewHandle();
  ASSERT_TRUE(store.Add(first));
  support::WriteFile(store.ControlPath(2), std::string(383, '\0'));
  EXPECT_EQ(store.NewHandle(), 3);
  EXPECT_EQ(support::ReadFile(store.ControlPath(2)), std::string(383, '\0'));
}

TEST(EventStoreTest, HandlesWrapPastTheLastAndSkipThoseHeld) {
  const support::TempFolder temp("cas_store");
  const fs::path folder = temp.Path();
  cas::EventStore store;
  EXPECT_EQ(store.Load(folder), "");
  cas::Event held;
  held.handle = store.NewHandle();
  ASSERT_EQ(held.handle, 1);
  ASSERT_TRUE(store.Add(held));
  std::uint16_t handle = 0;
  // These handles are given out but not added to the store, so they are free again after the wrap.
  // Handle 1 was added, hence the next one is 2 and not 1.
  for (int i = 2; i <= cas::kLastHandle; ++i) handle = store.NewHandle();
  EXPECT_EQ(handle, 0x7FFF);
  EXPECT_EQ(store.NewHandle(), 2);  // 1 is still held
}

}  // namespace
}  // namespace cas_test
