#pragma once
// The software modem pair run beside a test, the workstation's driver on
// side A: what the tests against other fax programs share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/modem_pair/answering_station.h"
#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/inbox/inbox_files.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/pages/page_header.h"
#include "platform/cas/lines/line_factory.h"
#include "platform/cas/pages/text_page.h"
#include "queue/cas_error_text.h"
#include "tests/support/bitmaps.h"
#include "tests/support/cas_pc.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_date.h"

namespace cas_test {

namespace fs = std::filesystem;
using cas::Bitmap;
using support::Differing;
using support::StatusReply;
using support::TaskFile;
using support::Word;

// A program run beside the test that dies with it (its whole process group).
using Child = support::PeerProcess;

inline bool Exists(const std::string& program) { return access(program.c_str(), X_OK) == 0; }

// What a peer said about its call, for a test that fails.
inline std::string Account(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two fine pages of text, as a TIFF that a peer sends.
inline std::vector<Bitmap> TiffPages(const fs::path& folder) {
  std::string text;
  for (int p = 1; p <= 2; ++p) {
    if (p > 1) text += "\f";
    for (int i = 0; i < 5; ++i) text += "Peer page " + std::to_string(p) + ", line " + std::to_string(i) + "\r\n";
  }
  std::ofstream(folder / "pages.txt", std::ios::binary) << text;
  const cas::DocumentPlan plan = cas::PlanDocuments({{folder / "pages.txt", 0}}, 60);
  const auto font = cas::PageFont("", 60);
  return {*cas::DrawPlannedPage(plan, 0, 60, font.get()), *cas::DrawPlannedPage(plan, 1, 60, font.get())};
}

// What a driver of these settings drew for page index of a text document of
// pages pages, its header on top, sent by sender at the test date.
inline Bitmap DrawnAsSent(const cas::DriverSettings& settings, const fs::path& document, int index, int pages,
                          const std::string& sender) {
  const cas::DocumentPlan plan = cas::PlanDocuments({{document, 0}}, settings.linesPerPage);
  const auto font = cas::PageFont(settings.fontFile, settings.linesPerPage);
  Bitmap page = *cas::DrawPlannedPage(plan, index, settings.linesPerPage, font.get());
  const Bitmap band =
      cas::PageHeaderBand({settings.faxIdentification, sender, support::kTestDate}, index + 1, pages, font.get());
  Bitmap sent(page.Width(), page.Height());
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (y < band.Height() ? band.Black(x, y) : page.Black(x, y)) sent.SetBlack(x, y);
  return sent;
}

// A page as efax sends it: below the rows it always adds for its header
// line (0.1 inch), blank here.
inline Bitmap WithEfaxHeader(const Bitmap& page) {
  constexpr int kHeaderRows = 20;
  Bitmap sent(page.Width(), page.Height() + kHeaderRows);
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (page.Black(x, y)) sent.SetBlack(x, y + kHeaderRows);
  return sent;
}

// The modem pair with the workstation's driver on side A; the peer on side B
// is the test's. Drive C: is a folder below the pair's links and the peer's
// files.
class ModemPairFixture : public ::testing::Test, public support::CasPc {
 protected:
  ModemPairFixture() : CasPc("cas_modem", "C") {}
  // The modem pair, with options of its line.
  void StartPair(std::vector<std::string> options = {}) {
    std::vector<std::string> args{MODEM_PAIR_BINARY, "--links", folder_.string()};
    args.insert(args.end(), options.begin(), options.end());
    // A pair started again: the last one's links name terminals that may
    // already be another program's.
    fs::remove(folder_ / "modem-a");
    fs::remove(folder_ / "modem-b");
    pair_ = std::make_unique<Child>(args, folder_ / "pair.out");
    ASSERT_TRUE(pair_->Running());
    support::Eventually([&] { return fs::exists(folder_ / "modem-a") && fs::exists(folder_ / "modem-b"); },
                        std::chrono::seconds(5));
    ASSERT_TRUE(fs::exists(folder_ / "modem-b"));
  }
  std::string ModemA() const { return (folder_ / "modem-a").string(); }
  std::string ModemB() const { return (folder_ / "modem-b").string(); }
  // Ends the programs on side B, before the pair goes.
  virtual void StopPeers() {}
  void TearDown() override {
    driver.reset();
    StopPeers();
    pair_.reset();
  }
  // settings: more lines of CAS.INI.
  void Boot(const std::string& settings = "") {
    WriteSettings("line = modem " + (folder_ / "modem-a").string() + "\nfax-id = 555 0100\nsender-name = MODEM TEST\n" +
                  settings);
    machine.Clock().SetFixed(support::kTestDate);
    cas::InstallOptions options;
    options.makeLine = cas::MakeLineWith(hooks_);
    options.hooks.codeTexts = [](cas::Code code) { return queue::CasErrorText(code); };
    options.inbox = cas::MakeInboxFiles();
    options.inboxFolder = folder_ / "Inbox";
    ASSERT_TRUE(InstallDriver(options)) << bootMessage;
  }
  // What the driver drew for page index of the document, its header on top.
  Bitmap Sent(const fs::path& document, int index, int pages) {
    return DrawnAsSent(driver->Settings(), document, index, pages, "ME");
  }
  // efax on a modem of the pair, answering the first call and keeping each
  // page it receives as recv.NNN, once it listens (a call that rings while
  // it still sets its modem up meets commands halfway).
  std::unique_ptr<Child> EfaxAnswers(const std::string& device, const std::string& prefix = "recv") {
    const fs::path log = folder_ / (prefix + ".out");
    auto efax = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/efax", "-d", device, "-o1", "-iS0=1", "-w", "-r", (folder_ / prefix).string(),
                                 "-v", "ewinc"},
        log);
    const bool listening = support::Eventually(
        [&] { return Account(log.string() + ".err").find("waiting for activity") != std::string::npos; },
        std::chrono::seconds(60));
    EXPECT_TRUE(listening) << Account(log.string() + ".err");
    return efax;
  }
  // efax dialling from a modem of the pair and sending pages as a TIFF.
  std::unique_ptr<Child> EfaxSends(const std::string& device, const std::vector<Bitmap>& pages) {
    EXPECT_TRUE(cas::WriteFaxTiff(folder_ / "send.tif", pages, cas::FaxCoding::kT4OneD));
    return std::make_unique<Child>(std::vector<std::string>{"/usr/bin/efax", "-d", device, "-o1", "-l", "555 0199", "-h",
                                                            " ", "-v", "ewinc", "-t", "1", (folder_ / "send.tif").string()},
                                   folder_ / "efax.out");
  }
  // The pages efax kept of the call it answered; nothing for a page missing.
  std::vector<std::optional<Bitmap>> EfaxKept(int pages, const std::string& prefix = "recv") {
    std::vector<std::optional<Bitmap>> kept;
    for (int p = 0; p < pages; ++p) {
      char name[16];
      std::snprintf(name, sizeof name, ".%03d", p + 1);
      const fs::path file = folder_ / (prefix + name);
      const std::optional<std::vector<Bitmap>> page = cas::ReadFaxTiff(file);
      kept.push_back(page && page->size() == 1u ? std::optional<Bitmap>(page->front()) : std::nullopt);
    }
    return kept;
  }
  // The status the only event ends with, waiting for it (generously).
  std::int16_t Final(int seconds) {
    std::int16_t status = 1;
    const bool ended = WaitForEvent(
        [&](const StatusReply& a) { return cas::IsFinished(status = a.Status()); }, std::chrono::seconds(seconds));
    return ended ? status : 1;
  }

  // A text of pages pages in C:\NOTE.TXT, submitted; its handle.
  std::int16_t SubmitText(int pages, int lines = 6) {
    std::string text;
    for (int p = 1; p <= pages; ++p) {
      if (p > 1) text += "\f";
      for (int i = 0; i < lines; ++i) text += "Modem page " + std::to_string(p) + ", line " + std::to_string(i) + "\r\n";
    }
    HostFile("NOTE.TXT", text);
    TaskFile task;
    task.paths = {"C:\\NOTE.TXT"};
    return SubmitTask(task);
  }
  // How many pages of file are what the driver drew for NOTE.TXT of pages
  // pages, from page index first on; -1 when file does not hold count.
  int PagesAsDrawn(const fs::path& file, int pages, int first = 0) {
    const std::optional<std::vector<Bitmap>> kept = cas::ReadFaxTiff(file);
    if (!kept || static_cast<int>(kept->size()) != pages - first) return -1;
    int same = 0;
    for (int p = first; p < pages; ++p)
      same += Differing((*kept)[p - first], Sent(root / "NOTE.TXT", p, pages)) == 0;
    return same;
  }
  // Waits (generously) until the current event shows what is asked.
  bool WaitFor(const std::function<bool(const StatusReply&)>& seen, int seconds = 120) {
    return WaitForEvent(seen, std::chrono::seconds(seconds));
  }
  // Waits until the current page is on the line: its bytes are going out.
  bool WaitMidPage(int pagesDone) {
    std::int32_t before = -1;
    return WaitFor([&](const StatusReply& a) {
      if (a.Status() != cas::kSending || a.PagesDone() != pagesDone) return false;
      if (before < 0) before = a.FileBytes();
      return a.FileBytes() > before;
    });
  }
  std::unique_ptr<modem_pair::AnsweringStation> Station(const std::string& file) {
    auto station = std::make_unique<modem_pair::AnsweringStation>(ModemB(), folder_ / file, true);
    support::Eventually([&] { return station->Ready() || station->Ended(); }, std::chrono::seconds(5));
    return station;
  }
  // The journal, once it has a line (waiting for it, generously).
  std::vector<cas::JournalEntry> Journal(int seconds = 60) {
    std::vector<cas::JournalEntry> journal;
    support::Eventually([&] { return !(journal = cas::ReadJournal(driver->JournalPath())).empty(); },
                        std::chrono::seconds(seconds));
    return journal;
  }

  const fs::path folder_ = folder.Path();
  std::unique_ptr<Child> pair_;
  cas::LineHooks hooks_;  // the driver's line, as Boot makes it
};

}  // namespace cas_test
