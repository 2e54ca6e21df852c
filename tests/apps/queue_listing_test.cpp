/*
 * Builds queue events and journal entries in memory and compares the text QueueListing makes of
 * them at a fixed time. Events supply the waiting faxes and the one on the line; the journal
 * supplies the finished ones. Task and Ended make plain records that each test then changes where
 * it matters. The expected strings hold exact column widths, so a change to the layout has to be
 * made here too.
 */
#include "apps/rixo/queue_listing.h"

#include <gtest/gtest.h>

#include "platform/pc/clock.h"

namespace rixo {
namespace {

// Due times are offsets in seconds from this moment: kNow + 300 prints as 09:05, and the journal's
// kNow - 60 as 08:59.
const std::int64_t kNow = pc::Clock::ToEpoch({2026, 12, 22, 9, 0, 0});

// The number is derived from the handle, so handle 5 dials T5 and a row can be recognised by
// either. With no page total set, the two files make the PAGES column say "2 files".
cas::Event Task(std::uint16_t handle, const std::string& name, cas::Code status) {
  cas::Event e;
  e.handle = handle;
  e.queue = cas::QueueId::kTask;
  e.header.status = status;
  e.header.destinationName.Assign(name);
  e.header.dialString.Assign("T" + std::to_string(handle));
  e.files.resize(2);
  return e;
}

cas::JournalEntry Ended(std::uint16_t handle, cas::JournalOutcome outcome = cas::JournalOutcome::kEnded) {
  cas::JournalEntry j;
  j.when = kNow - 60;
  j.handle = handle;
  j.kind = "send";
  j.outcome = outcome;
  j.destination = "D" + std::to_string(handle);
  j.code = -645;
  j.text = "Exceeded maximum dialing retries";
  return j;
}

TEST(QueueListing, WaitingByDueTimeTheLineWithProgressAndTheLastTenEnded) {
  // Later is handed over before Now but must be listed after it, since waiting faxes go by due
  // time. Now has no retryAt set and so counts as due at once.
  cas::Event later = Task(4, "Later", cas::kWaiting);
  later.retryAt = kNow + 300;
  later.tries = 1;
  later.header.totalPages = 3;
  // With a page total known, PAGES shows pages done over the total, here 1/3, in place of the file
  // count.
  later.header.pagesDone = 1;
  cas::Event now = Task(5, "Now", cas::kWaiting);
  cas::Event line = Task(6, "Line", cas::kSending);
  line.header.pagesDone = 1;
  line.header.totalPages = 2;
  line.header.connectMinutes = 1;
  line.header.connectSeconds = 7;
  line.header.remoteIdent.Assign("REMOTE FAX");
  // The bytes of both files are added up: 12000 + 345 = 12345.
  line.files[0].bytesTransmitted = 12000;
  line.files[1].bytesTransmitted = 345;
  cas::Event logged = Task(3, "Logged", cas::kCompleted);
  // An event in the log queue belongs to neither list, so the count stays at "Waiting: 2".
  logged.queue = cas::QueueId::kLog;
  std::vector<cas::JournalEntry> journal;
  // Twelve entries, 100 to 111, of which the last ten are 102 to 111; 101 is the newest that must
  // be missing.
  for (std::uint16_t h = 100; h < 112; ++h) journal.push_back(Ended(h));
  // This newest entry is a retry, so it is left out and takes none of the ten places: 102 is still
  // shown.
  journal.push_back(Ended(200, cas::JournalOutcome::kRetry));

  const std::string text = QueueListing({logged, later, now, line}, journal, kNow);
  const std::string expected =
      "Waiting: 2\n"
      " EVENT  DESTINATION          NUMBER             PAGES    DUE              TRIES\n"
      "     5  Now                  T5                 2 files  now              0\n"
      "     4  Later                T4                 1/3      2026-12-22 09:05 1\n"
      "On the line:\n"
      "     6  Line                 T6                 sending, pages done 1/2, 12345 bytes, connected 01:07, remote "
      "REMOTE FAX\n"
      "Finished: the last 10, newest last\n";
  // Only the start is compared; the finished rows are checked one by one below.
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.find("   101  D101"), std::string::npos) << "older than the last ten";
  EXPECT_NE(text.find("   102  D102                                    0/0      2026-12-22 08:59  send -645 Exceeded maximum dialing "
                      "retries\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("D200"), std::string::npos) << "a try that will be tried again has not ended";
}

// One document sent to three destinations, each fax with its own cover
// sheet: the faxes stay apart, the document they share is named once.
TEST(QueueListing, FaxesOfOneDocumentAreListedTogetherUnderIt) {
  // Replaces the two empty files from Task with named ones, since the shared document is
  // recognised by its file names.
  const auto named = [](cas::Event e, std::initializer_list<const char*> paths) {
    e.files.clear();
    for (const char* path : paths) e.files.emplace_back().path.Assign(path);
    return e;
  };
  cas::Event alone = named(Task(7, "Alone", cas::kWaiting), {"C:\\RIXO\\FAX\\SZZZZZZ0.PAG"});
  alone.retryAt = kNow - 10;
  // The first file is this fax's own cover; the two SDOCDOC files recur in Busy and Line. Their
  // names differ only in the final digit and the extension, which gives "SDOCDOC (2 pages)".
  cas::Event first = named(Task(8, "First", cas::kWaiting), {"C:\\RIXO\\FAX\\SAAAAAA0.PCX", "C:\\RIXO\\FAX\\SDOCDOC0.PCX", "C:\\RIXO\\FAX\\SDOCDOC1.PAG"});
  cas::Event busy = named(Task(9, "Busy", cas::kWaiting), {"C:\\RIXO\\FAX\\SBBBBBB0.PCX", "C:\\RIXO\\FAX\\SDOCDOC0.PCX", "C:\\RIXO\\FAX\\SDOCDOC1.PAG"});
  busy.retryAt = kNow + 300;
  busy.tries = 1;
  cas::Event line = named(Task(10, "Line", cas::kSending), {"C:\\RIXO\\FAX\\SCCCCCC0.PCX", "C:\\RIXO\\FAX\\SDOCDOC0.PCX", "C:\\RIXO\\FAX\\SDOCDOC1.PAG"});
  // The heading counts three destinations although two rows follow it, because the third fax is
  // already on the line. Busy stays with First under the heading, ahead of Alone, which is due
  // sooner than Busy.
  const std::string text = QueueListing({alone, first, busy, line}, {}, kNow);
  const std::string expected =
      "Waiting: 3\n"
      " EVENT  DESTINATION          NUMBER             PAGES    DUE              TRIES\n"
      "        document SDOCDOC (2 pages) to 3 destinations:\n"
      "     8  First                T8                 3 files  now              0\n"
      "     9  Busy                 T9                 3 files  2026-12-22 09:05 1\n"
      "     7  Alone                T7                 1 file   now              0\n"
      "On the line:\n"
      "    10  Line ";
  EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
}

// The records hold a name as the PC writes it (code page 437), the journal
// as the shell does (UTF-8; an older journal held the records' bytes): the
// listing says each in UTF-8, in columns of characters, not of bytes.
TEST(QueueListing, NamesBeyondAsciiAreTheShellsInTheirColumns) {
  // 0x81 is ü and 0x9A is Ü in code page 437. The literal is split because the b and e of "bel"
  // are hex digits and would be read as part of the \x9A escape.
  const std::string pc = "J\x81rgen \x9A" "bel";
  cas::JournalEntry ended = Ended(2), older = Ended(3);
  ended.destination = "Jürgen Übel";
  // The older journal form: the same name in code page bytes, which are not valid UTF-8.
  older.destination = pc;
  const std::string text = QueueListing({Task(1, pc, cas::kWaiting)}, {ended, older}, kNow);
  // The name has 11 characters but 13 bytes in UTF-8. Ten spaces fill the 21 columns up to the
  // number; padding by bytes would shift the row two columns to the left.
  EXPECT_NE(text.find("     1  Jürgen Übel          T1                 2 files"), std::string::npos) << text;
  EXPECT_NE(text.find("     2  Jürgen Übel                             0/0 "), std::string::npos) << text;
  EXPECT_NE(text.find("     3  Jürgen Übel                             0/0 "), std::string::npos) << text;
}

TEST(QueueListing, EmptyQueuesSaySo) {
  EXPECT_EQ(QueueListing({}, {}, kNow), "Waiting: none\nOn the line: nothing\nFinished: none\n");
}

}  // namespace
}  // namespace rixo
