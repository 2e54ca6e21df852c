// The journal's lines: what they hold, how they read back, and that every
// kind of event leaves one.
#include "platform/cas/driver/journal.h"

#include <sys/resource.h>

#include <csignal>

#include "tests/support/cas_test.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::TaskFile;
using support::CasTest;

namespace {

// Checks the journal from the text of a single line up to the driver that writes it. One sample
// entry feeds the direct tests: it is turned into a line and parsed back, or appended to a file in
// a temporary folder and read again, with the handle changed where entries must be told apart. The
// driver test uses no sample; it runs jobs through the engine until idle and then reads the file
// at the driver's journal path.
cas::JournalEntry Sample() {
  cas::JournalEntry e;
  e.when = pc::Clock::ToEpoch({2024, 5, 1, 10, 2, 13});
  e.handle = 12;
  e.kind = "send";
  e.outcome = cas::JournalOutcome::kRetry;
  // The tab is deliberate: left as it is, it would split this field in two and shift the later
  // ones, so the line must show a space instead.
  e.destination = "HEAD\tOFFICE";
  e.number = "T0,0201234567";
  e.pagesDone = 1;
  e.totalPages = 3;
  e.tries = 2;
  e.code = -1040;
  e.text = "Phone line dead or remote unit disconnected";
  e.note = "next try 2024-05-01 10:07";
  e.files = {"C:\\INBOX\\A.TIF", "A.PDF"};
  return e;
}

TEST(Journal, ALineIsTabSeparatedAndReadsBack) {
  const std::string line = cas::JournalLine(Sample());
  EXPECT_EQ(line,
            "2024-05-01 10:02:13\t12\tsend\tretry\tHEAD OFFICE\tT0,0201234567\t1/3\t2\t-1040\t"
            "Phone line dead or remote unit disconnected\tnext try 2024-05-01 10:07\tC:\\INBOX\\A.TIF\tA.PDF");
  // The added carriage return must not end up in the last file name.
  const std::optional<cas::JournalEntry> back = cas::ParseJournalLine(line + "\r");
  ASSERT_TRUE(back);
  // The lines are compared, not the entries, because the destination's tab has already become a
  // space and does not come back.
  EXPECT_EQ(cas::JournalLine(*back), line);
  EXPECT_EQ(back->files.size(), 2u);
}

TEST(Journal, LinesThatAreNotJournalLinesAreRefused) {
  std::string noPages = cas::JournalLine(Sample());
  // Without its slash the page field no longer gives done and total pages; the rest of the line
  // stays valid.
  noPages.replace(noPages.find("1/3"), 3, "13");
  // The last line has its fields in order, so the unknown outcome "lost" is what gets it refused.
  for (const std::string& line : {std::string(""), std::string("garbage"), noPages,
                                  std::string("2024-05-01 10:02:13\t12\tsend\tlost\ta\tb\t1/3\t2\t0\tok\t")})
    EXPECT_FALSE(cas::ParseJournalLine(line)) << line;
}

// A received fax waits for the inbox from its "held" line until a later
// line of its own ends it.
TEST(Journal, HeldFaxesAreThoseWhoseLastLineHoldsThem) {
  const auto line = [](std::uint16_t handle, cas::JournalOutcome outcome, std::string note) {
    cas::JournalEntry e = Sample();
    e.kind = "receive";
    e.handle = handle;
    e.outcome = outcome;
    e.note = std::move(note);
    return e;
  };
  const std::vector<cas::JournalEntry> journal = {
      line(5, cas::JournalOutcome::kHeld, "not in the inbox yet: full"),
      line(6, cas::JournalOutcome::kHeld, "1023 pages kept; not in the inbox yet: no new file"),
      line(5, cas::JournalOutcome::kEnded, "in the inbox at last"),
  };
  const std::vector<cas::JournalEntry> held = cas::HeldFaxes(journal);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].handle, 6);
  EXPECT_EQ(cas::HeldWhy(journal, 6), "no new file");
  EXPECT_EQ(cas::HeldWhy(journal, 5), "full");  // its last held line, though it has ended since
}

TEST(Journal, TheReaderGivesTheLastEntriesOldestFirst) {
  const support::TempFolder folder("journal");
  const fs::path file = folder.Path() / "JOURNAL.TXT";
  EXPECT_TRUE(cas::ReadJournal(file).empty());
  for (std::uint16_t handle = 1; handle <= 5; ++handle) {
    cas::JournalEntry e = Sample();
    e.handle = handle;
    ASSERT_TRUE(cas::AppendJournal(file, e));
  }
  // The typed line is the newest in the file, yet it must not use up one of the two places asked
  // for below.
  std::ofstream(file, std::ios::app) << "a line someone typed\n";
  const std::vector<cas::JournalEntry> last = cas::ReadJournal(file, 2);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].handle, 4);
  EXPECT_EQ(last[1].handle, 5);
}

// Read from its end: a journal of many blocks, lines across the blocks
// edges, gives its last entries as a reading from the start would, and
// the first line and a last one without its line end count too.
TEST(Journal, TheEndOfALongJournalReadsAsTheWholeOfIt) {
  const support::TempFolder folder("journal");
  const fs::path file = folder.Path() / "JOURNAL.TXT";
  std::ofstream out(file, std::ios::binary);
  std::vector<std::string> lines;
  for (int i = 1; i <= 3000; ++i) {
    cas::JournalEntry e = Sample();
    e.handle = static_cast<std::uint16_t>(i);
    e.destination = std::string(static_cast<std::size_t>(i % 97), 'D');
    lines.push_back(cas::JournalLine(e));
    out << lines.back() << (i % 500 == 0 ? "\nnot a journal line\n" : "\n");
  }
  out << cas::JournalLine(Sample());  // no line end
  out.close();
  for (std::size_t most : {1u, 2u, 200u, 3001u, 5000u}) {
    const std::vector<cas::JournalEntry> last = cas::ReadJournal(file, most);
    ASSERT_EQ(last.size(), std::min<std::size_t>(most, 3001)) << most;
    EXPECT_EQ(last.back().handle, Sample().handle);
    for (std::size_t i = 0; i + 1 < last.size(); ++i)
      EXPECT_EQ(cas::JournalLine(last[i]), lines[lines.size() - (last.size() - 1) + i]) << most << " " << i;
  }
  EXPECT_EQ(cas::ReadJournal(file, 5000).front().handle, 1);
}

// The disk takes only part of a line (here the file size limit stands in for
// a full disk): the part is taken back, so the line appended again later
// reads back whole, after the one before it.
TEST(Journal, ALineTheDiskTookOnlyPartOfLeavesNothing) {
  const support::TempFolder folder("journal");
  const fs::path file = folder.Path() / "JOURNAL.TXT";
  ASSERT_TRUE(cas::AppendJournal(file, Sample()));
  const auto size = static_cast<rlim_t>(fs::file_size(file));
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process; ignored, the write past the limit fails and the
  // append can report it.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  // Twenty bytes are room for the date, the time and the tab after them, so the line breaks off
  // early. Only the soft limit is lowered, which lets it be raised again.
  limit.rlim_cur = size + 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  cas::JournalEntry second = Sample();
  second.handle = 13;
  // The result is kept and checked only after the limit and the signal handling are back, since
  // both apply to the whole test process.
  const bool taken = cas::AppendJournal(file, second);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(taken);
  EXPECT_EQ(fs::file_size(file), size);
  ASSERT_TRUE(cas::AppendJournal(file, second));
  const std::vector<cas::JournalEntry> all = cas::ReadJournal(file);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].handle, 13);
  fs::remove(file);
}

class JournalDriverTest : public CasTest {
 protected:
  void SetUp() override {
    Boot();
  }
};

TEST_F(JournalDriverTest, SendsScansAndReceivedFaxesEachLeaveALine) {
  WriteText("A.TXT", 3);
  SendNow({"C:\\DOC\\A.TXT"});
  // Running to idle after each job fixes the order of the lines compared below.
  engine_->RunUntilIdle();
  TaskFile scan = TaskFile::Scan();
  scan.destination = "SCAN";
  ASSERT_GT(Submit(scan), 0);
  engine_->RunUntilIdle();
  driver->SimulateIncoming({"CALLER FAX", "", 2, {}});
  engine_->RunUntilIdle();

  std::vector<std::string> kinds;
  for (const cas::JournalEntry& e : cas::ReadJournal(driver->JournalPath())) {
    kinds.push_back(e.kind);
    EXPECT_EQ(e.outcome, cas::JournalOutcome::kEnded);
    EXPECT_EQ(e.code, 0);
  }
  // A scan delivers its page as a received event and then ends itself.
  EXPECT_EQ(kinds, (std::vector<std::string>{"send", "receive", "scan", "receive"}));
  const cas::JournalEntry received = cas::ReadJournal(driver->JournalPath()).back();
  EXPECT_EQ(received.number, "CALLER FAX");
  EXPECT_EQ(received.pagesDone, 2);
}

}  // namespace
}  // namespace cas_test
