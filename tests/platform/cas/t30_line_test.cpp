// Sends over real T.30 between two spandsp endpoints.
#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/page_length.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/t30/t30_link.h"
#include "platform/cas/t30/t30_pages.h"
#include "platform/cas/lines/line_factory.h"
#include "platform/cas/lines/simulated/simulated_line.h"
#include "platform/cas/pages/text_page.h"
#include "tests/support/bitmaps.h"
#include "tests/support/cas_test.h"
#include "tests/support/temp_folder.h"

namespace cas_test {

namespace fs = std::filesystem;

using support::Differing;
using support::PutWord;
using support::StatusReply;
using support::CasTest;

namespace {

// These tests run the two T.30 endpoints directly, with no driver, queue or settings in between.
// Each test gets its own temporary folder, so a SEND.TIF or RECV.TIF left by one cannot satisfy
// another.
class T30CallTest : public ::testing::Test {
 protected:
  // Each page carries its own number, so pages that arrive swapped or repeated show up as
  // differing pixels.
  std::vector<cas::Bitmap> Pages(int count) {
    std::vector<cas::Bitmap> pages;
    for (int i = 0; i < count; ++i)
      pages.push_back(cas::RenderTextPage({"Page " + std::to_string(i + 1), "", "The quick brown fox."}, 60));
    return pages;
  }
  // Only names the files: a test must write SEND.TIF itself before the call.
  cas::T30CallSpec Spec() {
    cas::T30CallSpec spec;
    spec.sendFile = folder_ / "SEND.TIF";
    spec.receiveFile = folder_ / "RECV.TIF";
    spec.localIdent = "LOCAL";
    spec.remoteIdent = "FAR STATION";
    return spec;
  }
  // Must stay declared before folder_, which is initialised from its path; members are initialised
  // in order of declaration.
  support::TempFolder temp_{"cas_t30"};
  fs::path folder_ = temp_.Path();
};

TEST_F(T30CallTest, TheRemoteStationReceivesThePagesAsSent) {
  const std::vector<cas::Bitmap> pages = Pages(2);
  ASSERT_TRUE(cas::WriteFaxTiff(folder_ / "SEND.TIF", pages));
  const cas::T30Outcome outcome = cas::RunT30Call(Spec());
  EXPECT_EQ(outcome.code, 0);
  // An assertion that stops the test, because moments[0] is read next.
  ASSERT_GE(outcome.moments.size(), 4u);
  EXPECT_EQ(outcome.moments[0].what, cas::T30Moment::What::kConnected);
  EXPECT_EQ(outcome.moments[0].remoteIdent, "FAR STATION");
  int sent = 0;
  double last = 0;
  for (const cas::T30Moment& m : outcome.moments) {
    // Moments must come in time order, though two may share the same time.
    EXPECT_GE(m.seconds, last);
    last = m.seconds;
    if (m.what != cas::T30Moment::What::kPageSent) continue;
    // The page count in a moment is a running total: 1 at the first page sent, 2 at the second.
    EXPECT_EQ(m.pages, ++sent);
    EXPECT_GT(m.pageBytes, 0);
  }
  EXPECT_EQ(sent, 2);
  const std::optional<std::vector<cas::Bitmap>> received = cas::ReadFaxTiff(folder_ / "RECV.TIF");
  ASSERT_TRUE(received.has_value());
  ASSERT_EQ(received->size(), 2u);
  for (std::size_t p = 0; p < 2; ++p) {
    // The sizes are asserted first, since the pixel loop below reads both pages with the bounds of
    // one.
    ASSERT_EQ((*received)[p].Width(), cas::kFaxWidth);
    ASSERT_EQ((*received)[p].Height(), pages[p].Height());
    int differing = 0;
    for (int y = 0; y < pages[p].Height(); ++y)
      for (int x = 0; x < cas::kFaxWidth; ++x) differing += (*received)[p].Black(x, y) != pages[p].Black(x, y);
    EXPECT_EQ(differing, 0) << "page " << p + 1;
  }
}

TEST_F(T30CallTest, ALineThatDiesDuringAPageEndsTheCall) {
  ASSERT_TRUE(cas::WriteFaxTiff(folder_ / "SEND.TIF", Pages(3)));
  cas::T30CallSpec spec = Spec();
  // Page 1 gets through and page 2 is cut off, so exactly one page counts as sent although the
  // file holds three.
  spec.dropDuringPage = 2;
  const cas::T30Outcome outcome = cas::RunT30Call(spec);
  EXPECT_EQ(outcome.code, -1040);
  int sent = 0;
  for (const cas::T30Moment& m : outcome.moments) sent += m.what == cas::T30Moment::What::kPageSent;
  EXPECT_EQ(sent, 1);
}

// The line dies as soon as the receiving end has a page, and the receiving
// end hangs up a minute later: after the last page the fax is whole, though
// the caller never said goodbye; before it, the call failed.
TEST_F(T30CallTest, TheReceivingEndHasTheFaxOnceTheLastPageIsIn) {
  ASSERT_TRUE(cas::WriteFaxTiff(folder_ / "SEND.TIF", Pages(2)));
  // The page after which the line is dropped: 1 leaves a page outstanding, 2 is the last.
  for (const int pages : {1, 2}) {
    cas::T30End caller, answerer;
    caller.sendFile = folder_ / "SEND.TIF";
    answerer.receiveFile = folder_ / "RECV.TIF";
    cas::T30Link link(caller, answerer);
    ASSERT_TRUE(link.Ready());
    bool last = false;
    // The limit is in the link's own seconds and ends the loop if the awaited page never comes.
    while (!link.Dropped() && link.Now() < 300) {
      link.Step();
      // False picks the answering end, here and in Done and Result below.
      for (const cas::T30Moment& m : link.TakeMoments(false)) {
        if (m.what != cas::T30Moment::What::kPageReceived || m.pages != pages) continue;
        last = m.last;
        link.Drop();
      }
    }
    EXPECT_EQ(last, pages == 2);
    // The limit is fixed once, as the loop starts: a drop at second 40 lets the receiving end run
    // until 100 at the latest, less if it is done sooner.
    for (const double until = link.Now() + 60; !link.Done(false) && link.Now() < until;) link.Step();
    link.HangUp();
    EXPECT_EQ(link.Result(false), pages == 2 ? cas::kCompleted : cas::kLineDead) << pages;
  }
}

// Without error correction a page that comes spoilt is asked for again
// (RTN); the caller trains again and sends it again, and it is taken, the
// last page as any other. A caller that gives up leaves the page lost, told
// as such, never as a whole fax.
TEST_F(T30CallTest, APageAskedForAgainIsSentAgainOrToldLost) {
  const std::vector<cas::Bitmap> pages = Pages(2);
  ASSERT_TRUE(cas::WriteFaxTiff(folder_ / "SEND.TIF", pages));
  struct Case {
    const char* what;
    std::function<bool(int)> refuse;  // of the pages as they come, a page sent again counting anew
    cas::Code caller, answerer;
    int taken, lost;
  } cases[] = {
      {"the first page once", [](int n) { return n == 1; }, cas::kCompleted, cas::kCompleted, 2, 0},
      {"the last page once", [](int n) { return n == 2; }, cas::kCompleted, cas::kCompleted, 2, 0},
      {"the last page always", [](int n) { return n >= 2; }, cas::kLineDead, cas::kPageNotResent, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<cas::Bitmap> caught;
    cas::PageCatch catcher([&](cas::Bitmap page, int) { caught.push_back(std::move(page)); });
    cas::T30End caller, answerer;
    caller.sendFile = folder_ / "SEND.TIF";
    caller.ecm = answerer.ecm = false;
    answerer.catcher = &catcher;
    answerer.receiveFile = folder_ / "RECV.TIF";
    answerer.refusePage = c.refuse;
    cas::T30Link link(caller, answerer);
    ASSERT_TRUE(link.Ready());
    int lost = 0;
    while (!(link.Done(true) && link.Done(false)) && link.Now() < 900) {
      link.Step();
      for (const cas::T30Moment& m : link.TakeMoments(false)) lost += m.what == cas::T30Moment::What::kPageLost;
    }
    EXPECT_EQ(link.Result(true), c.caller);
    EXPECT_EQ(link.Result(false), c.answerer);
    EXPECT_EQ(lost, c.lost);
    ASSERT_EQ(static_cast<int>(caught.size()), c.taken);
    for (int p = 0; p < c.taken; ++p) EXPECT_EQ(Differing(caught[p], pages[p]), 0) << "page " << p + 1;
  }
}

TEST_F(T30CallTest, AFileThatIsNotThereEndsTheCall) {
  EXPECT_NE(cas::RunT30Call(Spec()).code, 0);
}

class T30DriverTest : public CasTest {
 protected:
  void SetUp() override {
    HostFile("CAS/CAS.INI", std::string("station = 0201234567 answers HQ FAX\n"
                                         "station = 5550100 busy\n"
                                         "station = 5550103 fails-at-page 1\n"
                                         "tries = 2\n"));
    Boot();
  }
  cas::InstallOptions LineOptions() override {
    cas::InstallOptions options;
    options.makeLine = cas::MakeLine;
    return options;
  }
};

TEST_F(T30DriverTest, ATaskGoesOverTheLineAndTheStationKeepsTheFax) {
  // 130 lines at 60 to a page make two full pages and one of ten lines, hence the three pages
  // expected below.
  WriteText("REPORT.TXT", 130);
  const std::int16_t handle = SendNow({"C:\\DOC\\REPORT.TXT"});
  ASSERT_GT(handle, 0);
  StatusReply sending;
  std::vector<int> pages;
  while (engine_->Step()) {
    const StatusReply now = Status();
    if (now.Status() != 3) continue;
    // Notes a count only when it changes, so many steps within one page leave a single entry.
    if (pages.empty() || pages.back() != now.PagesDone()) pages.push_back(now.PagesDone());
    // Keeps the last reply seen while sending, because the details checked below belong to the
    // call in progress.
    sending = now;
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(sending.RemoteIdent(), "HQ FAX");  // as the station said it in the protocol
  EXPECT_EQ(sending.TotalPages(), 3);
  EXPECT_GT(sending.FileBytes(), 0);
  EXPECT_GT(sending.ConnectSeconds() + 60 * sending.ConnectMinutes(), 10);
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), 0);

  const fs::path kept = cas::RemoteFile(Host("CAS/QUEUE/REMOTE"), static_cast<std::uint16_t>(handle));
  const std::optional<std::vector<cas::Bitmap>> received = cas::ReadFaxTiff(kept);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->size(), 3u);
}

// A line of 120 characters reaches the station as two page lines: the
// received page sets the text as a document of the two lines would be set.
TEST_F(T30DriverTest, ALongLineArrivesWrappedNotCut) {
  // 80 and 40 characters, in different letters; the closing Z marks the end of the line, which a
  // cut would lose.
  const std::string first(80, 'W'), rest = std::string(39, 'x') + "Z";
  HostFile("DOC/WIDE.TXT", first + rest + "\r\n");
  const std::int16_t handle = SendNow({"C:\\DOC\\WIDE.TXT"});
  engine_->RunUntilIdle();
  ASSERT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), 0);
  const std::optional<std::vector<cas::Bitmap>> received =
      cas::ReadFaxTiff(cas::RemoteFile(Host("CAS/QUEUE/REMOTE"), static_cast<std::uint16_t>(handle)));
  ASSERT_TRUE(received.has_value());
  ASSERT_EQ(received->size(), 1u);

  HostFile("TWO.TXT", first + "\r\n" + rest + "\r\n");
  const cas::RenderedPages expected = cas::RenderDocuments({cas::JobFile{.hostPath = Host("TWO.TXT")}}, 60);
  ASSERT_EQ(expected.pages.size(), 1u);
  const cas::Bitmap& page = received->front();
  const cas::Bitmap& want = expected.pages.front();
  ASSERT_EQ(page.Width(), want.Width());
  // Below the top margin, where a page header may stand.
  int differing = 0, ink = 0;
  // Stops at the shorter page, so neither is read past its last row.
  for (int y = 72; y < std::min(page.Height(), want.Height()); ++y)
    for (int x = 0; x < cas::kFaxWidth; ++x) {
      differing += page.Black(x, y) != want.Black(x, y);
      ink += want.Black(x, y);
    }
  // Without ink in the expected page, two blank pages would pass as equal.
  EXPECT_GT(ink, 0);
  EXPECT_EQ(differing, 0);
}

// Pictures keep every row: a short one arrives with the header above its
// black top rows, a long one goes on as many pages as it needs, each with
// the header above its rows; the header's count and the status say how
// many pages the fax has.
TEST_F(T30DriverTest, PicturesArriveWholeUnderTheHeaderLongOnesOnMorePages) {
  cas::Bitmap barred(cas::kFaxWidth, 1000), tall(cas::kFaxWidth, 3000);
  barred.FillRect(0, 0, cas::kFaxWidth - 1, 29);
  for (int y = 0; y < tall.Height(); y += 100) tall.FillRect(y % 1700, y, y % 1700 + 20, y + 5);
  HostFile("DOC/BAR.PCX", cas::EncodePcx(barred, 196));
  HostFile("DOC/TALL.PCX", cas::EncodePcx(tall, 196));
  const std::int16_t handle = SendNow({"C:\\DOC\\BAR.PCX", "C:\\DOC\\TALL.PCX"});
  int total = 0;
  while (engine_->Step()) total = std::max<int>(total, Status().TotalPages());
  ASSERT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), 0);
  EXPECT_EQ(total, 3);
  const std::optional<std::vector<cas::Bitmap>> received =
      cas::ReadFaxTiff(cas::RemoteFile(Host("CAS/QUEUE/REMOTE"), static_cast<std::uint16_t>(handle)));
  ASSERT_TRUE(received && received->size() == 3u);
  const auto font = cas::PageFont("", 60);
  const std::vector<cas::Bitmap> want = {barred, cas::RowsOf(tall, {0, cas::kRowsUnderHeader}),
                                         cas::RowsOf(tall, {cas::kRowsUnderHeader, 3000 - cas::kRowsUnderHeader})};
  for (int p = 0; p < 3; ++p) {
    const cas::Bitmap& page = (*received)[p];
    ASSERT_EQ(page.Height(), cas::kHeaderRows + want[p].Height()) << "page " << p + 1;
    EXPECT_EQ(Differing(cas::RowsOf(page, {cas::kHeaderRows, want[p].Height()}), want[p]), 0) << "page " << p + 1;
    const cas::Bitmap band = cas::PageHeaderBand({"", "ME", support::kTestDate}, p + 1, 3, font.get());
    EXPECT_EQ(Differing(cas::RowsOf(page, {0, cas::kHeaderRows}), band), 0) << "the header of page " << p + 1;
  }
}

TEST_F(T30DriverTest, BusyNumbersAndDeadLinesEndWithTheirCodes) {
  WriteText("A.TXT", 2);
  const std::int16_t busy = SendNow({"C:\\DOC\\A.TXT"}, "T5550100");
  RunAllTries();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(busy)), -645);
  const std::int16_t dead = SendNow({"C:\\DOC\\A.TXT"}, "T5550103");
  RunAllTries();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(dead)), -1040);
  // The line fails during the first page, so no page was confirmed on either try.
  EXPECT_EQ(Status().PagesDone(), 0);
}

// A line the driver does not know is never replaced by the simulated
// exchange: sends wait, with the reason at boot, once in the journal and on
// function 10h, while copies on the device and scans go; named as a line
// it knows, the waiting send goes.
TEST_F(T30DriverTest, ALineThatCannotBeUsedHoldsTheSendsAndNothingElse) {
  WriteText("A.TXT", 2);
  struct Case {
    std::string line;
    bool usable;
  };
  const Case cases[] = {
      {"line = modm /dev/ttyACM0\n", false}, {"line = hylafax fax.example.com:0\n", false}, {"line = modem\n", false},
      {"", true},                            {"line = simulated\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HostFile("CAS/CAS.INI", "station = 0201234567 answers HQ FAX\n" + c.line);
    fs::remove_all(Host("CAS/QUEUE"));
    fs::remove(Host("CAS/JOURNAL.TXT"));
    Restart();
    EXPECT_EQ(bootMessage.find("is not a line this driver knows") != std::string::npos, !c.usable) << bootMessage;
    EXPECT_EQ(driver->LineTrouble().empty(), c.usable);
    const auto send = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\A.TXT"}));
    const auto copy = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\A.TXT"}, "\\"));
    engine_->RunUntilIdle();
    engine_->RunUntilIdle();
    EXPECT_EQ(StatusIn(2, copy), 0);
    EXPECT_EQ(StatusIn(c.usable ? 2 : 0, send), c.usable ? 0 : 1);
    if (c.usable) continue;
    EXPECT_FALSE(fs::exists(cas::RemoteFile(Host("CAS/QUEUE/REMOTE"), send))) << "no station was called";
    machine.Clock().Advance(std::chrono::minutes(1));  // the copy's result no longer lingers
    const StatusReply now = Status();
    EXPECT_EQ(now.handle, send);
    EXPECT_EQ(now.Status(), -650);
    const std::vector<cas::JournalEntry> journal = cas::ReadJournal(driver->JournalPath());
    ASSERT_EQ(journal.size(), 2u);  // the send held, once, and the copy's end
    EXPECT_EQ(journal[0].handle, send);
    EXPECT_EQ(journal[0].outcome, cas::JournalOutcome::kHeld);
    EXPECT_EQ(journal[0].code, -650);
    EXPECT_EQ(journal[0].note, "waits for a line: " + driver->LineTrouble());
  }
  // The line put right, the send that waited goes.
  HostFile("CAS/CAS.INI", std::string("station = 0201234567 answers HQ FAX\nline = modm /dev/ttyACM0\n"));
  fs::remove_all(Host("CAS/QUEUE"));
  Restart();
  const auto waited = static_cast<std::uint16_t>(SendNow({"C:\\DOC\\A.TXT"}));
  engine_->RunUntilIdle();
  HostFile("CAS/CAS.INI", std::string("station = 0201234567 answers HQ FAX\n"));
  Restart();
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, waited), 0);
}

// The station drops the second page of every call: each call goes on from
// the first page not confirmed, so the third gets the last page through.
// Short pages too: their page is on the line a moment only, and the line
// dies during it all the same, never after the station has it.
TEST_F(T30DriverTest, ADroppedCallGoesOnFromTheFirstUnconfirmedPage) {
  WriteText("THREE.TXT", 130);
  HostFile("DOC/SHORT.TXT", "Page one\r\nof three\r\n\fPage two\r\n\fPage three\r\n");
  for (const auto& [ecm, name] : {std::pair{"yes", "THREE.TXT"}, {"yes", "SHORT.TXT"}, {"no", "SHORT.TXT"}}) {
    SCOPED_TRACE(std::string("ecm = ") + ecm + ", " + name);
    HostFile("CAS/CAS.INI", std::string("station = 5550103 fails-at-page 2\ntries = 3\necm = ") + ecm + "\n");
    Restart();
    const std::size_t before = cas::ReadJournal(driver->JournalPath()).size();
    const auto handle = static_cast<std::uint16_t>(SendNow({std::string("C:\\DOC\\") + name}, "T5550103"));
    RunAllTries();
    EXPECT_EQ(StatusIn(2, handle), 0);
    std::vector<int> pages;
    const std::vector<cas::JournalEntry> journal = cas::ReadJournal(driver->JournalPath());
    for (std::size_t i = before; i < journal.size(); ++i) pages.push_back(journal[i].pagesDone);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));

    // The station kept each call's pages: 1, 2 and 3 once each, as a fax
    // machine would have printed them, and nothing else.
    const fs::path remote = Host("CAS/QUEUE/REMOTE");
    const cas::RenderedPages sent = cas::RenderDocuments({cas::JobFile{.hostPath = Host(std::string("DOC/") + name)}}, 60);
    ASSERT_EQ(sent.pages.size(), 3u);
    for (int call = 1; call <= 3; ++call) {
      SCOPED_TRACE(call);
      const std::optional<std::vector<cas::Bitmap>> kept = cas::ReadFaxTiff(cas::RemoteFile(remote, handle, call));
      ASSERT_TRUE(kept.has_value());
      ASSERT_EQ(kept->size(), 1u);
      const cas::Bitmap& page = kept->front();
      const cas::Bitmap& want = sent.pages[static_cast<std::size_t>(call - 1)];
      int differing = 0;
      for (int y = 72; y < std::min(page.Height(), want.Height()); ++y)
        for (int x = 0; x < cas::kFaxWidth; ++x) differing += page.Black(x, y) != want.Black(x, y);
      EXPECT_EQ(differing, 0);
    }
    EXPECT_FALSE(fs::exists(cas::RemoteFile(remote, handle, 4)));
    EXPECT_EQ(cas::RemoteFile(remote, handle, 2).filename().string().substr(6), "_2.TIF");
  }
}

TEST_F(T30DriverTest, APcxClaimingAHugePageIsABadPage) {
  // A 128-byte PCX header and a single byte of image data.
  std::vector<std::uint8_t> huge(129, 0);
  huge[0] = 0x0A;
  huge[1] = 5;
  huge[2] = 1;
  huge[3] = 1;
  // With the minimum corner left at zero, the maxima of 65535 claim 65536 by 65536 pixels. At one
  // bit each, a row takes 65536 / 8 = 8192 bytes, the value set below, so the header agrees with
  // itself and the picture would unpack to 512 MiB.
  PutWord(huge, 8, 65535);
  PutWord(huge, 10, 65535);
  huge[65] = 1;
  PutWord(huge, 66, 8192);
  HostFile("DOC/HUGE.PCX", huge);
  const std::int16_t handle = SendNow({"C:\\DOC\\HUGE.PCX"});
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), -642);
}

TEST_F(T30DriverTest, AbortHangsUpTheT30Call) {
  // Long enough that pages are still to come when the first is done and the abort falls in
  // mid-call.
  WriteText("A.TXT", 200);
  const std::int16_t handle = SendNow({"C:\\DOC\\A.TXT"});
  while (Status().PagesDone() < 1) ASSERT_TRUE(engine_->Step());
  EXPECT_EQ(Result(Call(0x02)), 0);
  // The abort is accepted at once, but the job's final status is read only after the engine has
  // wound up the call.
  engine_->RunUntilIdle();
  EXPECT_EQ(StatusIn(2, static_cast<std::uint16_t>(handle)), 5);
  // The page under way at the abort is not counted.
  EXPECT_EQ(Status().PagesDone(), 1);
}

}  // namespace
}  // namespace cas_test
