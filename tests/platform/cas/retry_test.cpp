// Sends whose line fails are tried again later, from the first page the
// remote station has not confirmed; every try is a journal line.
#include "platform/cas/driver/event_store.h"
#include "platform/cas/driver/journal.h"
#include "tests/support/cas_test.h"

namespace cas_test {

using support::StatusReply;
using support::CasTest;

namespace {

class RetryTest : public CasTest {
 protected:
  void SetUp() override {
    HostFile("CAS/CAS.INI",
              "station = 5550100 busy\n"
              "station = 5550101 no-answer\n"
              "station = 5550102 bad-number\n"
              "station = 5550103 fails-at-page 2\n"
              "station = 5550104 fails-at-page 1\n"
              "dial-retries = 0\n");
    WriteText("THREE.TXT", 130);  // three pages
    Boot();
  }
  std::vector<cas::JournalEntry> Journal() const { return cas::ReadJournal(driver->JournalPath()); }
  std::int64_t Now() { return machine.Clock().EpochSeconds(); }
};

TEST_F(RetryTest, AFailedCallIsTriedAgainAfterTheDelayUntilTheTriesAreUsedUp) {
  struct Case {
    std::string dial;
    std::int16_t code;
  };
  for (const Case& c : {Case{"T5550100", -645}, Case{"T5550101", -1123}, Case{"T5550104", -1040}}) {
    SCOPED_TRACE(c.dial);
    const std::int64_t start = Now();
    const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, c.dial));
    engine_->RunUntilIdle();
    // Waiting for its next try, five minutes on, shown as waiting.
    EXPECT_EQ(List(0, 0, 1), std::vector<std::uint16_t>{handle});
    EXPECT_EQ(Status().Status(), 1);
    machine.Clock().Advance(std::chrono::seconds(299));
    EXPECT_EQ(engine_->RunUntilIdle(), 0);
    machine.Clock().Advance(std::chrono::seconds(1));
    engine_->RunUntilIdle();
    machine.Clock().Advance(std::chrono::minutes(5));
    engine_->RunUntilIdle();
    EXPECT_TRUE(List(0).empty());
    EXPECT_EQ(StatusIn(2, handle), c.code);

    std::vector<cas::JournalEntry> lines;
    for (const cas::JournalEntry& e : Journal())
      if (e.handle == handle) lines.push_back(e);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(lines[i].tries, i + 1);
      EXPECT_EQ(lines[i].code, c.code);
      EXPECT_EQ(lines[i].when, start + 300 * i);
      EXPECT_EQ(lines[i].outcome, i < 2 ? cas::JournalOutcome::kRetry : cas::JournalOutcome::kEnded);
    }
    const pc::DateTime next = pc::Clock::FromEpoch(start + 300);
    EXPECT_NE(lines[0].note.find(std::to_string(next.hour) + ":" + (next.minute < 10 ? "0" : "") +
                                 std::to_string(next.minute)),
              std::string::npos)
        << lines[0].note;
    EXPECT_EQ(lines[2].number, c.dial);
    machine.Clock().Advance(std::chrono::minutes(1));  // past the failure's linger time
  }
}

// The current event is what happened last on the line: the next call as
// soon as it dials, and then what its try came to, whatever an earlier
// event ended with a moment before.
TEST_F(RetryTest, TheNewestTryIsTheCurrentEventOverAnEarlierResult) {
  for (const char* first : {"T0201234567", "T5550102"}) {
    SCOPED_TRACE(first);
    const auto earlier = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, first));
    engine_->RunUntilIdle();
    ASSERT_EQ(Status().handle, earlier);
    const auto busy = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, "T5550100"));
    bool dialled = false;
    while (engine_->Step()) {
      const StatusReply s = Status();
      dialled = dialled || (s.handle == busy && s.Status() == 2);
      if (dialled) {
        EXPECT_EQ(s.handle, busy);
      }
    }
    EXPECT_TRUE(dialled);
    const StatusReply after = Status();
    EXPECT_EQ(after.handle, busy);
    EXPECT_EQ(after.Status(), 1);  // waiting for its next try
    ASSERT_EQ(driver->Cancel(busy), 0);
    machine.Clock().Advance(std::chrono::minutes(1));  // past the linger time
  }
}

TEST_F(RetryTest, ABadNumberIsNotTriedAgain) {
  const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, "T5550102"));
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, handle), -641);
  ASSERT_EQ(Journal().size(), 1u);
  EXPECT_EQ(Journal()[0].tries, 1);
}

// The station drops the line during the second page of every call: each new
// call carries the pages after the confirmed ones, so the third gets the
// last page through, and no page is sent after its confirmation.
TEST_F(RetryTest, ADroppedCallGoesOnFromTheFirstUnconfirmedPage) {
  const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, "T5550103"));
  std::vector<int> firstReportedPages;  // pages done at the start of each call
  for (int call = 0; call < 3; ++call) {
    bool seen = false;
    while (engine_->Step())
      if (const StatusReply s = Status(); !seen && s.handle == handle && s.Status() == 3) {
        firstReportedPages.push_back(s.PagesDone());
        seen = true;
      }
    machine.Clock().Advance(std::chrono::minutes(5));
  }
  EXPECT_EQ(firstReportedPages, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(StatusIn(2, handle), 0);
  const std::vector<cas::JournalEntry> lines = Journal();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].pagesDone, 1);
  EXPECT_EQ(lines[1].pagesDone, 2);
  EXPECT_EQ(lines[2].pagesDone, 3);
  EXPECT_EQ(lines[2].totalPages, 3);
  EXPECT_EQ(lines[2].code, 0);
}

// Redials of a busy number keep the pages the task has, so that its journal
// lines count them.
TEST_F(RetryTest, ABusyNumberRedialledKeepsThePageCount) {
  HostFile("CAS/CAS.INI", "station = 5550100 busy\ndial-retries = 2\ntries = 1\n");
  Restart();
  const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, "T5550100"));
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, handle), -645);
  ASSERT_EQ(Journal().size(), 1u);
  EXPECT_EQ(Journal()[0].pagesDone, 0);
  EXPECT_EQ(Journal()[0].totalPages, 3);
}

// What tools read from the queue files: the tries made and when the next is
// due, kept across a restart.
TEST_F(RetryTest, TheTriesAndTheNextTryLastOnDisk) {
  const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, "T5550100"));
  engine_->RunUntilIdle();
  const std::int64_t due = Now() + 300;
  Restart();
  EXPECT_EQ(engine_->RunUntilIdle(), 0);
  cas::EventStore store;
  EXPECT_EQ(store.Load(Host("CAS/QUEUE")), "");
  const cas::Event* e = store.Find(handle);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->tries, 1);
  EXPECT_EQ(e->DueAt(), due);
  EXPECT_EQ(e->Status(), 1);
}

// A task given up while it waits says whether it had calls.
TEST_F(RetryTest, ATaskCancelledAfterItsTriesSaysHowMany) {
  const auto Cancel = [&](std::uint16_t handle) {
    pc::RegisterRecord regs;
    regs.BX = handle;
    return Result(Call(0x08, regs));
  };
  const auto fresh = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, "T5550100"));
  ASSERT_EQ(Cancel(fresh), 0);
  const auto busy = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, "T5550100"));
  for (int tries = 0; tries < 2; ++tries) {
    engine_->RunUntilIdle();
    machine.Clock().Advance(std::chrono::minutes(5));
  }
  ASSERT_EQ(Cancel(busy), 0);
  const std::vector<cas::JournalEntry> journal = Journal();
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(journal.front().note, "cancelled before it started");
  EXPECT_EQ(journal.back().handle, busy);
  EXPECT_EQ(journal.back().code, 5);
  EXPECT_EQ(journal.back().tries, 2);
  EXPECT_EQ(journal.back().note, "cancelled after 2 tries");
}

TEST_F(RetryTest, TriesAndDelayComeFromTheSettings) {
  HostFile("CAS/CAS.INI", "station = 5550100 busy\ndial-retries = 0\ntries = 2\nretry-minutes = 1\n");
  Restart();
  const auto handle = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\THREE.TXT"}, "T5550100"));
  engine_->RunUntilIdle();
  machine.Clock().Advance(std::chrono::minutes(1));
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, handle), -645);
  EXPECT_EQ(Journal().back().tries, 2);
}

}  // namespace
}  // namespace cas_test
