// Stations calling in with real T.30, and the received faxes kept in the
// host's inbox as TIFF Class F and PDF.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/inbox/inbox_files.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/pages/page_header.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/lines/line_factory.h"
#include "tests/support/cas_test.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::TaskFile;
using support::CasTest;

namespace {

// Pages whose dark areas sit in different places, so a page that moved,
// turned or came out of order shows.
cas::Bitmap MarkedPage(int number, int rows = cas::kFineRows) {
  cas::Bitmap page(cas::kFaxWidth, rows);
  // Page 1 is dark from x 100 to 400 and page 2 from 200 to 500, so two pages that change places
  // no longer match.
  page.FillRect(100 * number, 50, 100 * number + 300, 250);
  // The dark band ends on the last row, so a page cut short at the bottom loses part of it.
  page.FillRect(0, rows - 40, cas::kFaxWidth - 1, rows - 1);
  // A step of 7 puts the dots on changing bits of the row's bytes (x 0, 7 and 14 are bits 0, 7 and
  // 6 counted from the left), and the dotted row moves down by one with each page number.
  for (int x = 0; x < cas::kFaxWidth; x += 7) page.SetBlack(x, rows / 2 + number);
  return page;
}

// Runs a command and returns its output, errors included, with a last line "exit N". Callers look
// for "exit 0" in it; if the pipe cannot be opened the result is empty, which they take as a
// failure too.
std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // pclose gives the wait status and not the bare exit code: on Linux a command that returns 1
    // shows as "exit 256". Only a normal end with code 0 gives 0.
    out += "\nexit " + std::to_string(pclose(pipe));
  }
  return out;
}

// A page of a PDF as poppler renders it in black and white at the fax
// resolution, read back from the PBM it writes.
std::optional<cas::Bitmap> Rendered(const fs::path& pdf, int page, int verticalDpi, const fs::path& scratch) {
  const fs::path stem = scratch / "render";
  // The first and last page are the same, and -singlefile keeps the page number out of the output
  // name, so the result is always render.pbm. Horizontal resolution is fixed at 204; the vertical
  // one must be the page's own, or the fax pixels no longer fall one to one on the rendered ones.
  const std::string command = "pdftoppm -mono -rx 204 -ry " + std::to_string(verticalDpi) + " -f " +
                              std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" +
                              pdf.string() + "' '" + stem.string() + "'";
  if (Shell(command).find("exit 0") == std::string::npos) return std::nullopt;
  std::ifstream in(stem.string() + ".pbm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  // Exactly one whitespace byte parts the height from the pixels in a binary PBM. Skipping
  // whitespace in general could eat pixel bytes that happen to look like it.
  in.get();
  if (magic != "P4" || width <= 0 || height <= 0) return std::nullopt;
  cas::Bitmap bitmap(width, height);
  // PBM rows are padded to whole bytes: a width of 10 takes 2 bytes.
  std::vector<char> row((width + 7) / 8);
  // The leftmost pixel is the highest bit and a set bit is black: x = 10 is read from byte 1,
  // shifted right by 5. A file that ends early stops the loop, and the rows not read get no black
  // pixels.
  for (int y = 0; y < height && in.read(row.data(), static_cast<std::streamsize>(row.size())); ++y)
    for (int x = 0; x < width; ++x)
      if ((static_cast<unsigned char>(row[x / 8]) >> (7 - x % 8)) & 1) bitmap.SetBlack(x, y);
  return bitmap;
}

// The rows under the band where a sending station prints its header line.
std::vector<std::vector<std::uint8_t>> BelowHeader(const cas::Bitmap& page) {
  std::vector<std::vector<std::uint8_t>> rows;
  // The rows are copied out, so comparing two results also compares how many rows there are: a
  // page of another height is unequal even where the shared rows match.
  for (int y = cas::kHeaderRows; y < page.Height(); ++y) rows.emplace_back(page.Row(y).begin(), page.Row(y).end());
  return rows;
}

// Looks at rows top up to but not including bottom; one set bit anywhere in them is enough for
// false.
bool Blank(const cas::Bitmap& page, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (std::uint8_t b : page.Row(y))
      if (b) return false;
  return true;
}

// Text for a failed comparison. Only the area both pages share is counted, so pages of different
// size can give "0 pixels differ"; that is why the callers print the sizes beside it.
std::string Differences(const cas::Bitmap& a, const cas::Bitmap& b) {
  int count = 0;
  std::string first;
  // The count goes up only for pixels that differ, since && stops before it otherwise, and only
  // the first of them finds it at 0 and leaves its place in the text.
  for (int y = 0; y < std::min(a.Height(), b.Height()); ++y)
    for (int x = 0; x < std::min(a.Width(), b.Width()); ++x)
      if (a.Black(x, y) != b.Black(x, y) && count++ == 0) first = std::to_string(x) + "," + std::to_string(y);
  return std::to_string(count) + " pixels differ, the first at " + first;
}

// Starts a driver that puts received faxes into an inbox folder under the test's root. Tests
// either call in through CallIn and look at queue, journal and inbox, or hand a fax straight to
// InboxFiles().Keep. The inbox is attached to the running driver, so a test that calls Restart()
// must call KeepReceivedFaxes again.
class InboxTest : public CasTest {
 protected:
  void SetUp() override {
    inbox_ = root / "INBOX";
    Boot();
    driver->KeepReceivedFaxes(cas::MakeInboxFiles(), inbox_);
  }
  cas::InstallOptions LineOptions() override {
    cas::InstallOptions options = CasTest::LineOptions();
    // refusePage_ is handed over as it stands when the options are built, so a test that wants
    // pages refused sets it first and calls Restart() after. Left empty, it names no page to
    // refuse.
    options.makeLine = cas::MakeLineWith({refusePage_});
    return options;
  }
  // Sorted because a folder is listed in no fixed order. For one pair of files the PDF therefore
  // comes first and the TIFF second, the reverse of the order in KeptFax and the journal.
  std::vector<fs::path> InboxFiles() const {
    std::vector<fs::path> files;
    // With an error code, a folder that is missing, or a plain file in its place, gives an empty
    // list instead of an exception; several tests count on that.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(inbox_, ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  // A received page as the receive queue keeps it.
  cas::Bitmap QueuedPage(std::uint16_t handle, int page) {
    char name[32];
    // Handle 7, page 2 is R0000702.PCX. The two digits serve pages up to 99 only; page 100 is
    // named differently, as the long fax test below shows.
    std::snprintf(name, sizeof name, "CAS/QUEUE/R%05u%02d.PCX", handle, page);
    std::optional<cas::Bitmap> bitmap = cas::DecodePcx(ReadHost(name));
    EXPECT_TRUE(bitmap.has_value()) << name;
    // An undecodable page has already been marked as a failure; the 1 by 1 bitmap lets the caller
    // go on to its comparison without reading an empty optional.
    return bitmap.value_or(cas::Bitmap(1, 1));
  }
  // Writes the pages as host files, rings in with them and runs the engine until nothing is left
  // to do, so the call is over on return. The ticket is not the event's handle: AnsweredCall turns
  // it into one, or into nothing if the call was not answered.
  std::uint32_t CallIn(const std::vector<cas::Bitmap>& pages, const std::string& ident, const std::string& number) {
    cas::IncomingFax fax;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string name = "STATION" + std::to_string(i + 1) + ".PCX";
      HostFile(name, cas::EncodePcx(pages[i], 196));
      fax.files.push_back({Host(name), 1});
    }
    fax.remoteIdent = ident;
    fax.remoteNumber = number;
    const std::uint32_t ticket = driver->RingIn(fax);
    engine_->RunUntilIdle();
    return ticket;
  }
  fs::path inbox_;
  std::function<bool(int)> refusePage_;  // of our end, as the pages come
};

TEST_F(InboxTest, AStationCallingInIsReceivedPageForPageIntoTheQueueAndTheInbox) {
  const std::vector<cas::Bitmap> pages = {MarkedPage(1), MarkedPage(2), MarkedPage(3)};
  const std::uint32_t ticket = CallIn(pages, "BRANCH +44 20", "0201234567");

  const std::optional<std::uint16_t> handle = driver->AnsweredCall(ticket);
  ASSERT_TRUE(handle.has_value());
  const std::optional<cas::Event> event = driver->Snapshot(*handle);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->queue, cas::QueueId::kReceive);
  EXPECT_EQ(event->Status(), 0);
  EXPECT_EQ(event->header.remoteIdent.Str(), "BRANCH +44 20");  // as our end heard it on the line
  EXPECT_EQ(event->header.pagesDone, 3);
  ASSERT_EQ(event->files.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    // The pages sent carry no header line and the received ones do, so the two are compared below
    // the header band, and the band itself is only checked for being printed on.
    const cas::Bitmap got = QueuedPage(*handle, p + 1);
    EXPECT_EQ(BelowHeader(got), BelowHeader(pages[p])) << "page " << p + 1;
    EXPECT_FALSE(Blank(got, 0, cas::kHeaderRows)) << "the station's header line on page " << p + 1;
  }

  const std::vector<fs::path> files = InboxFiles();
  ASSERT_EQ(files.size(), 2u);
  // In the file name the spaces of the identification become underscores and the plus sign stays;
  // the TIFF's own sender field, checked below, keeps the text as it was.
  EXPECT_EQ(files[0].filename(), "2026-04-03_09-07-30_BRANCH_+44_20.pdf");
  EXPECT_EQ(files[1].filename(), "2026-04-03_09-07-30_BRANCH_+44_20.tif");
  const std::optional<cas::FaxDocument> tiff = cas::ReadFaxDocument(files[1]);
  ASSERT_TRUE(tiff.has_value());
  ASSERT_EQ(tiff->pages.size(), 3u);
  // Here whole pages are compared, header band included: the TIFF must hold what the queue holds,
  // not what the station had before sending.
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(tiff->pages[p] == QueuedPage(*handle, p + 1)) << "page " << p + 1;
  EXPECT_EQ(tiff->senderIdent, "BRANCH +44 20");
  EXPECT_EQ(tiff->senderNumber, "0201234567");
  EXPECT_EQ(tiff->dateTime, "2026:04:03 09:07:30");

  const std::vector<cas::JournalEntry> journal = cas::ReadJournal(Host("CAS/JOURNAL.TXT"));
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back().kind, "receive");
  EXPECT_EQ(journal.back().files, (std::vector<std::string>{files[1].string(), files[0].string()}));
}

// Without error correction our end asks for the last page again: sent again
// it is taken as any page; never sent whole, the fax ends with the code of a
// page that could not be resent, and the journal, the event and the inbox
// say how many of the pages came.
TEST_F(InboxTest, ALastPageAskedForAgainIsTakenOrTheFaxToldShort) {
  // The number given to refuse counts pages as they arrive, repeats included: page 1 is 1, page 2
  // is 2 and page 2 sent again is 3. Refusing only 2 lets the repeat through and both pages are
  // kept; refusing everything from 2 on leaves one page, and the file name says 1 of 2.
  struct Case {
    const char* what;
    std::function<bool(int)> refuse;
    cas::Code code;
    int came;
    std::string name;
  } cases[] = {
      {"once", [](int n) { return n == 2; }, cas::kCompleted, 2, "2026-04-03_09-07-30_BRANCH.tif"},
      {"always", [](int n) { return n >= 2; }, cas::kPageNotResent, 1, "2026-04-03_09-07-30_BRANCH_1_of_2_pages.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(inbox_);
    HostFile("CAS/CAS.INI", "ecm = no\n");
    refusePage_ = c.refuse;
    // The setting and the refusal must both be in place before this, and the inbox attached again
    // after it.
    Restart();
    driver->KeepReceivedFaxes(cas::MakeInboxFiles(), inbox_);
    const std::vector<cas::Bitmap> pages = {MarkedPage(1), MarkedPage(2)};
    const std::optional<std::uint16_t> handle = driver->AnsweredCall(CallIn(pages, "BRANCH", ""));
    ASSERT_TRUE(handle.has_value());
    const std::optional<cas::Event> event = driver->Snapshot(*handle);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->Status(), c.code);
    EXPECT_EQ(event->header.pagesDone, c.came);
    EXPECT_EQ(event->header.totalPages, 2);
    ASSERT_EQ(static_cast<int>(event->files.size()), c.came);
    for (int p = 0; p < c.came; ++p) EXPECT_EQ(BelowHeader(QueuedPage(*handle, p + 1)), BelowHeader(pages[p]));
    // The journal goes on across the restart between the cases, so the last entry is the one that
    // belongs to this call.
    const cas::JournalEntry line = cas::ReadJournal(Host("CAS/JOURNAL.TXT")).back();
    EXPECT_EQ(line.code, c.code);
    EXPECT_EQ(line.pagesDone, c.came);
    EXPECT_EQ(line.totalPages, 2);
    ASSERT_EQ(line.files.size(), 2u);
    EXPECT_EQ(fs::path(line.files[0]).filename(), c.name);
  }
}

TEST_F(InboxTest, ThePdfPassesQpdfAndRendersBackToTheFaxPixelsAtEitherResolution) {
  // The page heights go with the resolutions written into the PCX files, 196 and 98 rows to the
  // inch, so one document holds both kinds.
  const cas::Bitmap fine = MarkedPage(1), normal = MarkedPage(2, cas::kNormalRows);
  HostFile("CAS/P1.PCX", cas::EncodePcx(fine, 196));
  HostFile("CAS/P2.PCX", cas::EncodePcx(normal, 98));
  cas::ReceivedFax fax;
  fax.receivedAt = {2026, 12, 22, 14, 5, 9};
  fax.remoteIdent = "FAR";
  fax.pages = {Host("CAS/P1.PCX"), Host("CAS/P2.PCX")};
  const cas::KeptFax kept = cas::InboxFiles().Keep(fax, inbox_);
  ASSERT_EQ(kept.files.size(), 2u) << kept.error;
  const fs::path pdf = kept.files[1];

  EXPECT_NE(Shell("qpdf --check '" + pdf.string() + "'").find("exit 0"), std::string::npos);
  const std::string info = Shell("pdfinfo -f 1 -l 2 '" + pdf.string() + "'");
  // Points are 1/72 inch: 609.882 / 72 * 204 is 1728 pixels across, and 839.755 / 72 * 196 is 2286
  // rows. The second page has half the rows at 98 to the inch, so it must come out the same size
  // on paper.
  EXPECT_NE(info.find("Page    1 size:  609.882 x 839.755 pts"), std::string::npos) << info;  // 8.47 x 11.66 in
  EXPECT_NE(info.find("Page    2 size:  609.882 x 839.755 pts"), std::string::npos) << info;
  const std::optional<cas::Bitmap> first = Rendered(pdf, 1, 196, root);
  const std::optional<cas::Bitmap> second = Rendered(pdf, 2, 98, root);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(*first == fine) << first->Width() << "x" << first->Height() << " " << Differences(*first, fine);
  EXPECT_TRUE(*second == normal) << second->Width() << "x" << second->Height() << " " << Differences(*second, normal);
  const std::optional<cas::FaxDocument> tiff = cas::ReadFaxDocument(kept.files[0]);
  ASSERT_TRUE(tiff.has_value());
  EXPECT_EQ(tiff->verticalDpi, (std::vector<int>{196, 98}));
}

TEST_F(InboxTest, ASecondFaxOfTheSameSecondTakesTheNextNameAndReplacesNothing) {
  HostFile("CAS/P1.PCX", cas::EncodePcx(MarkedPage(1), 196));
  cas::ReceivedFax fax;
  fax.receivedAt = {2026, 12, 22, 14, 5, 9};
  fax.remoteIdent = "../../etc";  // a name part, never a path
  fax.pages = {Host("CAS/P1.PCX")};
  fs::create_directories(inbox_);
  // Only the PDF's name is taken and the TIFF's is still free. Both files must move on to _2 all
  // the same, so that a pair keeps one common name.
  std::ofstream(inbox_ / "2026-12-22_14-05-09_etc.pdf") << "mine";
  const cas::KeptFax kept = cas::InboxFiles().Keep(fax, inbox_);
  ASSERT_EQ(kept.files.size(), 2u) << kept.error;
  EXPECT_EQ(kept.files[0], inbox_ / "2026-12-22_14-05-09_etc_2.tif");
  EXPECT_EQ(kept.files[1], inbox_ / "2026-12-22_14-05-09_etc_2.pdf");
  EXPECT_FALSE(fs::exists(inbox_ / "2026-12-22_14-05-09_etc.tif"));  // no half pair left behind
  EXPECT_EQ(support::ReadFile(inbox_ / "2026-12-22_14-05-09_etc.pdf"), "mine");
}

TEST_F(InboxTest, TheListingShowsTheNewestFirstAndPassesOverOtherFiles) {
  for (int i = 0; i < 2; ++i) {
    HostFile("CAS/P.PCX", cas::EncodePcx(MarkedPage(1), 196));
    cas::ReceivedFax fax;
    fax.receivedAt = {2026, 12, 22, 9 + i, 0, 0};
    fax.remoteIdent = i ? "SECOND" : "FIRST";
    fax.remoteNumber = i ? "" : "555 0100";
    // The first fax has one page and the second two, all from the same PCX file, so the page
    // counts tell the entries apart.
    fax.pages = std::vector<fs::path>(i + 1, Host("CAS/P.PCX"));
    ASSERT_EQ(cas::InboxFiles().Keep(fax, inbox_).files.size(), 2u);
  }
  // A readable fax TIFF whose name is not of the inbox's pattern and which has no PDF beside it:
  // it must not be listed.
  ASSERT_TRUE(cas::WriteFaxTiff(inbox_ / "holiday.tif", {MarkedPage(1)}));
  const std::vector<cas::InboxEntry> entries = cas::ListInbox(inbox_);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].ident, "SECOND");
  EXPECT_EQ(entries[0].dateTime, "2026-12-22 10:00:00");
  EXPECT_EQ(entries[0].pages, 2);
  EXPECT_EQ(entries[0].number, "");
  EXPECT_EQ(entries[1].ident, "FIRST");
  EXPECT_EQ(entries[1].number, "555 0100");
  EXPECT_EQ(entries[1].pdf.filename(), "2026-12-22_09-00-00_FIRST.pdf");
}

// An inbox that cannot take a fax (here its folder cannot be made: a file
// is in the way) loses nothing: the fax waits in the queue, across a
// restart, and goes to the inbox once it can; the journal says both.
TEST_F(InboxTest, AFaxTheInboxCannotTakeWaitsInTheQueueAndGoesThereOnceItCan) {
  HostFile("INBOX", std::string("in the way"));
  const std::uint32_t ticket = CallIn({MarkedPage(1), MarkedPage(2)}, "BRANCH", "0201234567");
  const std::uint16_t handle = driver->AnsweredCall(ticket).value_or(0);
  ASSERT_NE(handle, 0);
  // Takes a new snapshot at each call and reaches the driver through the fixture, so it also works
  // after Restart(); the handle must still name the same event then.
  const auto held = [&] { return driver->Snapshot(handle).value().header.inboxPending; };
  EXPECT_EQ(held(), 1);
  std::vector<cas::JournalEntry> journal = cas::ReadJournal(driver->JournalPath());
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].outcome, cas::JournalOutcome::kHeld);
  // rfind with position 0 tests for a beginning only, as the note goes on with a path that differs
  // from run to run.
  EXPECT_EQ(journal[0].note.rfind("not in the inbox yet: no new file can be made in ", 0), 0u) << journal[0].note;

  Restart();
  driver->KeepReceivedFaxes(cas::MakeInboxFiles(), inbox_);
  engine_->RunUntilIdle();  // tried again at once after a start: the file is still in the way
  EXPECT_EQ(held(), 1);
  // A repeated try that fails adds no entry of its own, so a long wait does not fill the journal.
  EXPECT_EQ(cas::ReadJournal(driver->JournalPath()).size(), 1u);

  fs::remove(Host("INBOX"));
  // The obstacle is gone, so only the waiting time holds the fax back. The last try was just after
  // the restart: 59 seconds later nothing may happen, and the one second more makes the full
  // minute.
  machine.Clock().Advance(std::chrono::seconds(59));
  engine_->RunUntilIdle();
  EXPECT_TRUE(InboxFiles().empty()) << "tried again within the minute";
  machine.Clock().Advance(std::chrono::seconds(1));
  engine_->RunUntilIdle();
  EXPECT_EQ(held(), 0);
  const std::vector<fs::path> files = InboxFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(cas::ReadFaxTiff(files[1]).value_or(std::vector<cas::Bitmap>{}).size(), 2u);
  journal = cas::ReadJournal(driver->JournalPath());
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[1].outcome, cas::JournalOutcome::kEnded);
  EXPECT_EQ(journal[1].note, "in the inbox at last");
  EXPECT_EQ(journal[1].files, (std::vector<std::string>{files[1].string(), files[0].string()}));
}

// A file that cannot grow as far as the fax needs (a file-size limit, as a
// full disk does it) leaves no half pair behind, and is worth another try.
TEST_F(InboxTest, AnInboxWriteCutShortLeavesNothingAndIsTriedAgain) {
  HostFile("CAS/P1.PCX", cas::EncodePcx(MarkedPage(1), 196));
  cas::ReceivedFax fax;
  fax.receivedAt = {2026, 12, 22, 14, 5, 9};
  fax.remoteIdent = "FAR";
  // Eight pages, so that what is written goes past the 4096 bytes allowed below.
  fax.pages = std::vector<fs::path>(8, Host("CAS/P1.PCX"));
  fs::create_directories(inbox_);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error that Keep can report.
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // special rights.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const cas::KeptFax kept = cas::InboxFiles().Keep(fax, inbox_);
  // The limit holds for the whole process, so it is lifted before the checks, whose own output
  // could otherwise be cut off, and before the signal gets its old handling back.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signal);
  EXPECT_TRUE(kept.files.empty());
  EXPECT_EQ(kept.error, "the fax cannot be written to " + inbox_.string());
  EXPECT_FALSE(kept.lasting);
  EXPECT_TRUE(InboxFiles().empty());

  fs::remove(Host("CAS/P1.PCX"));  // a page the queue lost is another matter
  const cas::KeptFax gone = cas::InboxFiles().Keep(fax, inbox_);
  // A missing page will not come back by waiting, so this failure is lasting, where the cut-off
  // write above was not.
  EXPECT_TRUE(gone.lasting);
  EXPECT_TRUE(InboxFiles().empty());
}

TEST_F(InboxTest, ScansStayOutOfTheInbox) {
  ASSERT_GT(Submit(TaskFile::Scan()), 0);
  engine_->RunUntilIdle();
  // The scan is listed where received faxes are listed too, so it is the empty inbox that shows
  // the two are told apart.
  ASSERT_EQ(List(1).size(), 1u);
  EXPECT_TRUE(InboxFiles().empty());
}

}  // namespace
}  // namespace cas_test

namespace cas_test {
namespace {

TEST_F(InboxTest, AStationSetToCallInAtATimeCallsOnceThatMinute) {
  HostFile("MORNING.TXT", std::string("Good morning from the branch.\r\n"));
  // The test clock stands at 09:07:30, so the first line is due at once and the second is not.
  // Settings are read at the start, hence the restart after writing them.
  HostFile("CAS/CAS.INI", "calls-in = 09:07 " + Host("MORNING.TXT").string() + " MORNING CALL\n" +
                               "calls-in = 11:30 " + Host("MORNING.TXT").string() + "\n");
  Restart();
  driver->KeepReceivedFaxes(cas::MakeInboxFiles(), inbox_);
  engine_->RunUntilIdle();
  engine_->RunUntilIdle();  // the same minute: no second call
  ASSERT_EQ(List(1).size(), 1u);
  const std::optional<cas::Event> event = driver->Snapshot(List(1)[0]);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->header.remoteIdent.Str(), "MORNING CALL");
  EXPECT_EQ(event->header.pagesDone, 1);
  EXPECT_EQ(cas::ListInbox(inbox_).size(), 1u);
  // This makes it 09:08:30, past the set minute, and the count must still be one.
  machine.Clock().Advance(std::chrono::minutes(1));
  engine_->RunUntilIdle();
  EXPECT_EQ(List(1).size(), 1u);
}

TEST(CallsInSetting, ATimeAndAHostFileAreNeeded) {
  struct Case {
    std::string value;
    bool taken;
  };
  // The refused values each break one rule: hours and minutes of two digits, an hour below 24, a
  // full path, a file at all, and an identification that is not too long (the one here has 23
  // characters).
  const std::vector<Case> cases = {
      {"07:05 /home/me/page.pcx", true}, {"23:59 /tmp/note.txt FAR AWAY", true}, {"7:5 /tmp/a.txt", false},
      {"24:00 /tmp/a.txt", false},       {"07:05 a.txt", false},                  {"07:05", false},
      {"07:05 /tmp/a.txt IDENTIFICATION TOO LONG", false},
  };
  for (const Case& c : cases) {
    const cas::SettingsLoad load = cas::ParseSettings("calls-in = " + c.value + "\n", "CAS.INI");
    EXPECT_EQ(load.settings.callsIn.size(), c.taken ? 1u : 0u) << c.value;
    // A value gives either an entry or a message, never both and never neither.
    EXPECT_EQ(load.message.empty(), c.taken) << c.value << ": " << load.message;
  }
  const cas::SettingsLoad load = cas::ParseSettings("calls-in = 23:59 /tmp/note.txt FAR AWAY\n", "CAS.INI");
  ASSERT_EQ(load.settings.callsIn.size(), 1u);
  // Kept as minutes since midnight: 23:59 is 1439.
  EXPECT_EQ(load.settings.callsIn[0].minuteOfDay, 23 * 60 + 59);
  EXPECT_EQ(load.settings.callsIn[0].ident, "FAR AWAY");
}

}  // namespace
}  // namespace cas_test

namespace cas_test {
namespace {

// Faxes longer than a page list of the old names held: page 100 and on get
// names of their own, and past the most an event keeps the call ends with
// the CAS code for it and the journal says how many pages were kept.
class ManyPagesTest : public CasTest {
 protected:
  void SetUp() override {
    Boot();
    driver->KeepReceivedFaxes(cas::MakeInboxFiles(), root / "INBOX");
  }
  // Calls in with a number of pages instead of page files, and returns the last event listed. If
  // there is none the failure is noted and an empty event comes back, so the checks in the test
  // fail without a crash.
  cas::Event Received(int pages) {
    driver->SimulateIncoming({"LONG", "", pages, {}});
    engine_->RunUntilIdle();
    const std::vector<std::uint16_t> handles = List(1);
    EXPECT_FALSE(handles.empty());
    return driver->Snapshot(handles.empty() ? 0 : handles.back()).value_or(cas::Event{});
  }
};

TEST_F(ManyPagesTest, AFaxOfMoreThanNinetyNinePagesReachesTheInboxWhole) {
  const cas::Event e = Received(120);
  EXPECT_EQ(e.Status(), 0);
  ASSERT_EQ(e.files.size(), 120u);
  char page100[32];
  std::snprintf(page100, sizeof page100, "C:\\CAS\\QUEUE\\R%05uA0.PCX", static_cast<unsigned>(e.handle));
  // Index 99 is page 100, whose two places read A0 where page 99 would have 99; the name keeps its
  // eight characters, for handle 12 R00012A0.PCX.
  EXPECT_EQ(e.files[99].path.Str(), page100);
  const std::vector<cas::InboxEntry> inbox = cas::ListInbox(root / "INBOX");
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].pages, 120);
  EXPECT_EQ(cas::ReadJournal(driver->JournalPath()).back().pagesDone, 120);
}

TEST_F(ManyPagesTest, PastTheMostPagesTheEventEndsSayingHowManyItKept) {
  const cas::Event e = Received(1030);
  EXPECT_EQ(e.Status(), cas::kTooManyPages);
  ASSERT_EQ(e.files.size(), 1023u);
  // A set drops repeats, so a name used twice would leave fewer than 1023 and show that one page
  // had overwritten another.
  std::set<std::string> names;
  for (const cas::FileTransferRecord& f : e.files) names.insert(f.path.Str());
  EXPECT_EQ(names.size(), 1023u);
  const cas::JournalEntry last = cas::ReadJournal(driver->JournalPath()).back();
  EXPECT_EQ(last.code, -648);
  EXPECT_EQ(last.pagesDone, 1023);
  // Of the 1030 pages sent, 7 are refused; the 1023 that came before them still reach the inbox as
  // one fax.
  EXPECT_EQ(last.note, "1023 pages kept; the rest of the fax was refused");
  const std::vector<cas::InboxEntry> inbox = cas::ListInbox(root / "INBOX");
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].pages, 1023);
}

}  // namespace
}  // namespace cas_test
