// Calls that run as they happen over the simulated exchange with real T.30:
// pages drawn as the call reaches them, a header line on each, ECM and
// speed fallback over a line with faults, faxes received, and calls ended
// in the middle.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/cas/engine/call_runner.h"
#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/page_header.h"
#include "platform/cas/t30/t30_link.h"
#include "platform/cas/lines/line_factory.h"
#include "platform/cas/lines/simulated/simulated_line.h"
#include "platform/cas/pages/text_page.h"
#include "tests/support/bitmaps.h"
#include "tests/support/cas_pc.h"
#include "tests/support/temp_folder.h"

namespace cas_test {

namespace fs = std::filesystem;

namespace {

using cas::Bitmap;
using support::Differing;
using support::StatusReply;

constexpr int kBelowHeader = cas::kFineRows - cas::kHeaderRows;

// Rows [from, from + height) of a page.
Bitmap Rows(const Bitmap& page, int from, int height) {
  Bitmap part(page.Width(), height);
  for (int y = 0; y < height && from + y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (page.Black(x, from + y)) part.SetBlack(x, y);
  return part;
}

// The page under its header line.
Bitmap Below(const Bitmap& page) { return Rows(page, cas::kHeaderRows, kBelowHeader); }

// The queue's side for one job: keeps every report, the finish and the
// pages received, with a line folder and a fixed clock.
class LiveSink : public cas::LineSink {
 public:
  explicit LiveSink(fs::path folder) : folder_(std::move(folder)) { fs::create_directories(folder_); }
  std::optional<cas::Job> job;
  std::vector<cas::Progress> reports;
  std::optional<cas::Code> finished;
  std::vector<std::vector<std::uint8_t>> pages;

  std::optional<cas::Job> TakeDueJob(cas::TaskChoice = cas::TaskChoice::kAll) override { return std::exchange(job, std::nullopt); }
  bool Report(std::uint16_t, const cas::Progress& progress) override {
    reports.push_back(progress);
    return true;
  }
  void Finish(std::uint16_t, cas::Code status) override { finished = status; }
  std::uint16_t BeginReceive(const std::string&, const std::string&, const cas::Caller&) override { return 9; }
  bool StoreReceivedPage(std::uint16_t, const std::vector<std::uint8_t>& pcx) override {
    pages.push_back(pcx);
    return true;
  }
  fs::path LineFolder() const override { return folder_; }
  std::optional<pc::DateTime> ClockTime() const override { return pc::DateTime{2024, 5, 1, 10, 7, 0}; }

 private:
  fs::path folder_;
};

class T30LiveTest : public ::testing::Test {
 protected:

  // A text file of pages pages, each page's lines naming it.
  cas::JobFile Text(int pages) {
    std::string text;
    for (int p = 1; p <= pages; ++p) {
      if (p > 1) text += "\f";
      for (int i = 0; i < 12; ++i) text += "Page " + std::to_string(p) + " line " + std::to_string(i) + "\r\n";
    }
    std::ofstream(folder_ / "DOC.TXT", std::ios::binary) << text;
    return {folder_ / "DOC.TXT", 0};
  }
  // Runs one call of the runner to its end, as the instant engine would.
  void RunCall(LiveSink& sink, const cas::DriverSettings& settings, const cas::Job& job,
               const cas::LineHooks& hooks = {}) {
    sink.job = job;
    cas::CallRunner runner(sink, settings, cas::MakeLineWith(hooks));
    ASSERT_TRUE(runner.StartNext());
    for (int i = 0; i < 1000 && !runner.Idle(); ++i) {
      if (!runner.Live()) {
        runner.DoStep();  // a call refused goes by its script
        continue;
      }
      runner.ReportLive();
      runner.AdvanceLive(3600);
    }
    ASSERT_TRUE(runner.Idle());
  }
  // firstPage: pages confirmed on earlier calls.
  cas::Job SendJob(int pages, int firstPage = 0) {
    cas::Job job;
    job.handle = 7;
    job.dialString = "T0201234567";
    job.files = {Text(pages)};
    job.firstPage = firstPage;
    return job;
  }
  // What the remote station kept of job 7's last call (each call keeps its own).
  std::vector<Bitmap> Kept() {
    int call = 1;
    while (fs::exists(cas::RemoteFile(folder_ / "LINE", 7, call + 1))) ++call;
    std::optional<std::vector<Bitmap>> pages = cas::ReadFaxTiff(cas::RemoteFile(folder_ / "LINE", 7, call));
    return pages ? *pages : std::vector<Bitmap>{};
  }
  // Page index of the document as drawn, and its header band.
  Bitmap Drawn(const cas::DriverSettings& settings, int index) {
    const cas::DocumentPlan plan = cas::PlanDocuments({{folder_ / "DOC.TXT", 0}}, settings.linesPerPage);
    const auto font = cas::PageFont(settings.fontFile, settings.linesPerPage);
    return *cas::DrawPlannedPage(plan, index, settings.linesPerPage, font.get());
  }
  Bitmap Band(const cas::DriverSettings& settings, int page, int pages) {
    const auto font = cas::PageFont(settings.fontFile, settings.linesPerPage);
    const cas::PageHeader header{settings.faxIdentification, settings.senderName, {2024, 5, 1, 10, 7, 0}};
    return cas::PageHeaderBand(header, page, pages, font.get());
  }

  support::TempFolder temp_{"cas_live"};
  fs::path folder_ = temp_.Path();
};

TEST_F(T30LiveTest, EveryPageArrivesWithItsHeaderLineOnTop) {
  LiveSink sink(folder_ / "LINE");
  cas::DriverSettings settings;
  RunCall(sink, settings, SendJob(2));
  EXPECT_EQ(sink.finished, cas::kCompleted);
  const std::vector<Bitmap> kept = Kept();
  ASSERT_EQ(kept.size(), 2u);
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(kept[p].Height(), cas::kFineRows);
    EXPECT_EQ(Differing(Rows(kept[p], 0, cas::kHeaderRows), Band(settings, p + 1, 2)), 0) << "header of page " << p + 1;
    EXPECT_EQ(Differing(Below(kept[p]), Below(Drawn(settings, p))), 0) << "page " << p + 1;
  }
  EXPECT_NE(Differing(Band(settings, 1, 2), Band(settings, 2, 2)), 0);
  ASSERT_FALSE(sink.reports.empty());
  EXPECT_EQ(sink.reports.back().pagesDone, 2);
}

// Without error correction the station asks for a page again: our end
// trains again and sends it as it was drawn; a page it never takes leaves
// the send unfinished, to go again from that page.
TEST_F(T30LiveTest, APageTheStationAsksForAgainIsSentAgainAsDrawn) {
  struct Case {
    std::function<bool(int)> refuse;
    cas::Code code;
    int kept, done;
  } cases[] = {
      {[](int n) { return n == 1; }, cas::kCompleted, 2, 2},
      {[](int n) { return n >= 2; }, cas::kLineDead, 1, 1},
  };
  for (const Case& c : cases) {
    LiveSink sink(folder_ / "LINE");
    cas::DriverSettings settings;
    settings.ecm = false;
    RunCall(sink, settings, SendJob(2), {c.refuse});
    EXPECT_EQ(sink.finished, c.code);
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_EQ(sink.reports.back().pagesDone, c.done);
    const std::vector<Bitmap> kept = Kept();
    ASSERT_EQ(static_cast<int>(kept.size()), c.kept);
    for (int p = 0; p < c.kept; ++p) EXPECT_EQ(Differing(Below(kept[p]), Below(Drawn(settings, p))), 0) << "page " << p + 1;
  }
}

TEST(PageHeaderTest, TheLineNamesTheSenderTheTimeAndThePage) {
  struct Case {
    std::string ident, sender;
    int page, pages;
    std::string start, end;
  } cases[] = {
      {"FAX WORKSTATION", "FAX USER", 1, 3, "01.05.2024 10:07  FAX WORKSTATION  FAX USER", "Page 1/3"},
      // Names too long for the line give way to the page number.
      {std::string(20, 'I'), std::string(31, 'S') + "TAIL", 12, 100, "01.05.2024 10:07  IIII", std::string(20, 'S') + "  Page 12/100"},
  };
  for (const Case& c : cases) {
    const std::string line = cas::PageHeaderLine({c.ident, c.sender, {2024, 5, 1, 10, 7, 0}}, c.page, c.pages);
    EXPECT_EQ(line.size(), 80u);
    EXPECT_EQ(line.rfind(c.start, 0), 0u) << line;
    EXPECT_EQ(line.substr(80 - c.end.size()), c.end) << line;
  }
}

TEST_F(T30LiveTest, ASendResumesAtItsFirstPageAndCountsTheEarlierOnesDone) {
  LiveSink sink(folder_ / "LINE");
  cas::DriverSettings settings;
  RunCall(sink, settings, SendJob(4, 2));
  EXPECT_EQ(sink.finished, cas::kCompleted);
  const std::vector<Bitmap> kept = Kept();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(Differing(Rows(kept[0], 0, cas::kHeaderRows), Band(settings, 3, 4)), 0);
  EXPECT_EQ(Differing(Below(kept[1]), Below(Drawn(settings, 3))), 0);
  std::vector<int> done;
  for (const cas::Progress& p : sink.reports)
    if (p.status == cas::kSending && (done.empty() || done.back() != p.pagesDone)) done.push_back(p.pagesDone);
  EXPECT_EQ(done, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(sink.reports.back().totalPages, 4);

  // Every page confirmed already: no call, and done.
  LiveSink past(folder_ / "LINE");
  RunCall(past, settings, SendJob(4, 4));
  EXPECT_EQ(past.finished, cas::kCompleted);
  EXPECT_TRUE(past.reports.empty());
}

// Our end reads its pages through a file in the line folder, which a full
// disk cannot take: the call ends with a code, and the line goes on.
TEST_F(T30LiveTest, ACallWhoseLineFileCannotBeWrittenEndsWithACode) {
  LiveSink sink(folder_ / "LINE");
  fs::create_directories(folder_ / "LINE" / "T00007.TIF" / "in the way");
  cas::DriverSettings settings;
  RunCall(sink, settings, SendJob(2));
  ASSERT_TRUE(sink.finished);
  EXPECT_NE(*sink.finished, cas::kCompleted);
  fs::remove_all(folder_ / "LINE" / "T00007.TIF");
  LiveSink next(folder_ / "LINE");
  RunCall(next, settings, SendJob(1));
  EXPECT_EQ(next.finished, cas::kCompleted);
}

// A long-distance line spoils bits now and then: with error correction the
// spoilt frames go again and the pages arrive whole; without, the rows are
// spoilt where they fell.
TEST_F(T30LiveTest, ErrorCorrectionCarriesPagesWholeOverANoisyLine) {
  for (const bool ecm : {true, false}) {
    LiveSink sink(folder_ / "LINE");
    cas::DriverSettings settings;
    settings.lineSpeed = 14400;
    settings.lineType = "long-distance";
    settings.ecm = ecm;
    RunCall(sink, settings, SendJob(2));
    EXPECT_EQ(sink.finished, cas::kCompleted) << "ecm " << ecm;
    const std::vector<Bitmap> kept = Kept();
    ASSERT_EQ(kept.size(), 2u) << "ecm " << ecm;
    int differing = 0;
    for (int p = 0; p < 2; ++p) differing += Differing(Below(kept[p]), Below(Drawn(settings, p)));
    if (ecm)
      EXPECT_EQ(differing, 0);
    else
      EXPECT_GT(differing, 0);
  }
}

TEST_F(T30LiveTest, APoorLineFallsBackToALowerSpeed) {
  std::vector<Bitmap> pages{cas::RenderTextPage({"The quick brown fox", "jumps over the lazy dog."}, 60)};
  ASSERT_TRUE(cas::WriteFaxTiff(folder_ / "SEND.TIF", pages));
  cas::T30CallSpec spec;
  spec.sendFile = folder_ / "SEND.TIF";
  spec.receiveFile = folder_ / "RECV.TIF";
  spec.ecm = true;
  spec.line = cas::LineTypeNamed("poor");
  const cas::T30Outcome outcome = cas::RunT30Call(spec);
  EXPECT_EQ(outcome.code, cas::kCompleted);
  int rate = 0;
  for (const cas::T30Moment& m : outcome.moments)
    if (m.what == cas::T30Moment::What::kPageSent) rate = m.bitRate;
  EXPECT_GT(rate, 0);
  EXPECT_LT(rate, 14400);
  const std::optional<std::vector<Bitmap>> received = cas::ReadFaxTiff(spec.receiveFile);
  ASSERT_TRUE(received && received->size() == 1u);
  EXPECT_EQ(Differing((*received)[0], pages[0]), 0);
}

TEST_F(T30LiveTest, AFaxRungInArrivesPageByPageAsTheStationSentIt) {
  LiveSink sink(folder_ / "LINE");
  cas::DriverSettings settings;
  cas::CallRunner runner(sink, settings, cas::MakeLine);
  cas::IncomingFax fax{"FAR STATION", "", 0, {Text(2)}};
  runner.Ring(fax);
  ASSERT_TRUE(runner.StartNext());
  std::vector<int> done;
  for (int i = 0; i < 1000 && !runner.Idle(); ++i) {
    runner.AdvanceLive(3600);
    if (!sink.reports.empty() && (done.empty() || done.back() != sink.reports.back().pagesDone))
      done.push_back(sink.reports.back().pagesDone);
  }
  EXPECT_EQ(sink.finished, cas::kCompleted);
  EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(sink.reports.back().remoteIdent, "FAR STATION");
  EXPECT_EQ(sink.reports.back().status, cas::kReceiving);
  ASSERT_EQ(sink.pages.size(), 2u);
  for (int p = 0; p < 2; ++p) {
    const std::optional<Bitmap> page = cas::DecodePcx(sink.pages[p]);
    ASSERT_TRUE(page);
    EXPECT_EQ(Differing(Below(*page), Below(Drawn(settings, p))), 0) << "page " << p + 1;
  }
}

// The driver the host runs, on its own thread at a time scale: the call is
// on the line while the test watches it.
class TimedLiveTest : public ::testing::Test, public support::CasPc {
 protected:
  TimedLiveTest() : CasPc("cas_live") {}
  void Boot(const std::string& ini) {
    WriteSettings(ini);
    cas::InstallOptions options;
    options.makeLine = cas::MakeLine;
    ASSERT_TRUE(InstallDriver(options)) << bootMessage;
  }
  std::int16_t Send(int pages) {
    std::string text;
    for (int p = 1; p <= pages; ++p) text += "Page " + std::to_string(p) + "\r\n\f";
    HostFile("DOC.TXT", text);
    support::TaskFile task;
    task.paths = {"C:\\DOC.TXT"};
    return SubmitTask(task);
  }
  std::vector<Bitmap> KeptOf(std::int16_t handle) {
    const auto pages = cas::ReadFaxTiff(cas::RemoteFile(root / "CAS" / "QUEUE" / "REMOTE", static_cast<std::uint16_t>(handle)));
    return pages ? *pages : std::vector<Bitmap>{};
  }

};

TEST_F(TimedLiveTest, AnAbortDuringPageThreeEndsTheCallThere) {
  Boot("time-scale = 40\n");
  const std::int16_t handle = Send(6);
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(WaitForEvent([](const StatusReply& a) { return a.Status() == cas::kSending && a.PagesDone() == 2; }));
  pc::RegisterRecord regs;
  regs.AX = 0xCB02;
  pc::Intr(0x2F, regs);
  EXPECT_EQ(static_cast<std::int16_t>(regs.AX), 0);
  ASSERT_TRUE(WaitForEvent([](const StatusReply& a) { return a.Status() == cas::kAborted; }));
  EXPECT_EQ(support::Word(CurrentEventArea(), 131), 2);
  driver.reset();  // the engine has let go of the remote station's file
  // Two pages, and what of the third had arrived when the line went.
  EXPECT_GE(KeptOf(handle).size(), 2u);
  EXPECT_LE(KeptOf(handle).size(), 3u);
}

// The line keeps to the time scale: a call's connect time, in line seconds,
// never runs ahead of the real time it took at that scale.
TEST_F(TimedLiveTest, ACallTakesItsLineTimeAtTheTimeScale) {
  Boot("time-scale = 20\n");
  const auto start = std::chrono::steady_clock::now();
  const std::int16_t handle = Send(2);
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(WaitForEvent([](const StatusReply& a) { return a.Status() == cas::kCompleted; }));
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::vector<std::uint8_t> area = CurrentEventArea();
  const int connected = area[124] + 60 * area[125];
  EXPECT_GT(connected, 5);
  EXPECT_LE(connected, real * 20 + 1);
}

TEST_F(TimedLiveTest, QuittingDuringALongCallEndsItWhereItIs) {
  Boot("time-scale = 20\n");
  const std::int16_t handle = Send(50);
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(WaitForEvent([](const StatusReply& a) { return a.Status() == cas::kSending && a.PagesDone() >= 1; }));
  driver.reset();
  EXPECT_LT(KeptOf(handle).size(), 10u);
}

}  // namespace
}  // namespace cas_test
