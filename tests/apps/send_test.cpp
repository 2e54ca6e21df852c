// `rixo send` from the shell to the running workstation: documents made at
// test time arrive at a simulated station looking as ghostscript renders
// them; long documents go as several faxes; a file that cannot be faxed
// stops the send before anything is handed over.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "apps/convert/page_fit.h"
#include "monitor/monitor_settings.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/page_header.h"
#include "tests/support/documents.h"
#include "tests/support/running_workstation.h"
#include "tests/support/tmux_session.h"

namespace rixo {
namespace {

using support::Shell;

// Code and what the command printed, both streams.
struct Said {
  // Stays -1 when no exit code was found in the output, which no expected code equals.
  int code = -1;
  std::string text;
};

// Each test makes its documents in files_, starts ws_ if it needs a workstation, runs the command
// through Send, and then looks at what Received reads back or at what SendFiles finds left over.
class SendEndToEnd : public ::testing::Test {
 protected:
  // Runs before the test body calls ws_.Start, so the settings are on disk when the workstation
  // boots.
  void SetUp() override {
    // A fast line, and pages kept next to their page list.
    support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\n");
    std::filesystem::create_directories(FaxFolder());
    // DORIN.INI is written as the raw bytes of the struct, zero except for the page directory.
    // That directory is FaxFolder as seen from drive C, so SendFiles has a single folder to look
    // through.
    monitor::MonitorSettings settings{};
    settings.pageDirectory.Assign("C:\\RIXO\\FAX\\");
    std::string bytes(sizeof settings, '\0');
    std::memcpy(bytes.data(), &settings, sizeof settings);
    support::WriteFile(FaxFolder() / "DORIN.INI", bytes);
  }

  std::filesystem::path FaxFolder() const { return ws_.DriveC() / "RIXO" / "FAX"; }
  std::filesystem::path File(const std::string& name) const { return files_.Path() / name; }

  // The shell prints the exit code as a last line after the command's own output. That line is cut
  // off the text, so a count of one newline in it means the command printed one line.
  Said Send(const std::string& args) const {
    const std::string out = Shell(ws_.Env() + RIXO_BINARY + " send " + args + " 2>&1; echo \"code $?\"");
    // Searched from the end, because the command itself may print "code ". When it is not found,
    // the text is the whole output.
    const std::size_t at = out.rfind("code ");
    return {at == std::string::npos ? -1 : std::stoi(out.substr(at + 5)), out.substr(0, at)};
  }

  // The faxes the station received, oldest first, once there are so many
  // and each holds its pages.
  std::vector<std::vector<cas::Bitmap>> Received(const std::vector<std::size_t>& pages) const {
    // Polls for up to a minute. Files that are too few, too many or of other page counts do not
    // match, and the round is repeated.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      std::vector<std::filesystem::path> files;
      std::error_code ec;
      // The error code keeps a folder that does not exist yet from throwing: the loop then has no
      // entries and the next round looks again.
      for (const auto& entry : std::filesystem::directory_iterator(ws_.Remote(), ec))
        if (entry.path().filename().string().starts_with("X")) files.push_back(entry.path());  // not one being written
      // Directory order is unspecified; sorting by name gives the order in which pages is
      // compared.
      std::sort(files.begin(), files.end());
      std::vector<std::vector<cas::Bitmap>> faxes;
      // A file that cannot be read is left out, which makes the count fall short and leads to
      // another try.
      for (const auto& file : files)
        if (auto read = cas::ReadFaxTiff(file)) faxes.push_back(std::move(*read));
      bool whole = faxes.size() == pages.size();
      for (std::size_t i = 0; whole && i < faxes.size(); ++i) whole = faxes[i].size() == pages[i];
      if (whole) return faxes;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Empty after the deadline, so callers must check the size before they index.
    return {};
  }

  // Relies on SetUp having made the folder, as this iterator throws when it is missing.
  std::vector<std::string> SendFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FaxFolder()))
      if (entry.path().filename().string().starts_with("S")) names.push_back(entry.path().filename());
    return names;
  }

  // Its destructor stops the workstation, also when an assertion leaves the test early.
  support::RunningWorkstation ws_;
  support::TempFolder files_{"send-files"};
};

TEST_F(SendEndToEnd, APdfAndAPhotoArriveAsTheyLook) {
  const std::filesystem::path pdf = support::MakePdf(files_.Path(), "letter", 3);
  ASSERT_FALSE(pdf.empty());
  const convert::GrayImage photo = support::PhotoLike(1000, 750);
  support::WritePgm(File("photo.pgm"), photo);
  // The PNG is made from the same pixels that are kept in photo, so photo can serve as the
  // reference below.
  ASSERT_TRUE(support::Run("convert " + support::Quoted(File("photo.pgm")) + " " + support::Quoted(File("photo.png"))));
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));

  const Said said = Send("--to Smith 0201234567 " + support::Quoted(pdf) + " " + support::Quoted(File("photo.png")));
  ASSERT_EQ(said.code, 0) << said.text;
  EXPECT_EQ(std::count(said.text.begin(), said.text.end(), '\n'), 1) << said.text;

  // Three PDF pages and one photo go as a single fax of four pages.
  const auto faxes = Received({4});
  ASSERT_EQ(faxes.size(), 1u) << "the station received no whole fax of 4 pages";
  // The page size in points, divided by 72 to give inches. The resulting resolutions are used to
  // render the reference, so that it has the scale of the fax.
  const convert::FaxFit a4 = convert::FitToFax(595 / 72.0, 842 / 72.0);
  for (int page = 1; page <= 3; ++page) {
    const auto reference = support::GhostscriptPage(pdf, page, a4.xDpi, a4.yDpi, files_.Path());
    ASSERT_TRUE(reference);
    // Pages count from 1 for ghostscript and from 0 in the fax.
    const support::Mismatch m = support::Compare(faxes[0][page - 1], *reference, 120, cas::kHeaderRows);
    EXPECT_LT(m.mean, 0.04) << "page " << page;
    EXPECT_LT(m.worstShare, 0.01) << "page " << page;
  }
  // The photo is the fourth page, index 3. Its reference is the source picture resampled to the
  // fitted size, and the limits are looser than for the PDF pages.
  const convert::FaxFit fit = convert::FitToFax(1000, 750);
  const support::Mismatch m =
      support::Compare(faxes[0][3], convert::Resample(photo, fit.width, fit.height), 120, cas::kHeaderRows);
  EXPECT_LT(m.mean, 0.07);
  EXPECT_LT(m.worstShare, 0.03);
}

TEST_F(SendEndToEnd, TwelvePagesGoAsTwoFaxesToTheSameNumber) {
  const std::filesystem::path pdf = support::MakePdf(files_.Path(), "long", 12);
  ASSERT_FALSE(pdf.empty());
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Said said = Send("0201234567 " + support::Quoted(pdf));
  ASSERT_EQ(said.code, 0) << said.text;
  EXPECT_NE(said.text.find("12 pages go as 2 faxes to 0201234567"), std::string::npos) << said.text;
  EXPECT_NE(said.text.find("fax 1 of 2, pages 1-10: "), std::string::npos) << said.text;
  EXPECT_NE(said.text.find("fax 2 of 2, pages 11-12: "), std::string::npos) << said.text;
  // The order counts too: the fax of ten pages must come first, then the one of two.
  const auto faxes = Received({10, 2});
  ASSERT_EQ(faxes.size(), 2u);
  // The second fax begins with page 11: its box sits where page 11 puts it.
  const convert::FaxFit a4 = convert::FitToFax(595 / 72.0, 842 / 72.0);
  const auto eleven = support::GhostscriptPage(pdf, 11, a4.xDpi, a4.yDpi, files_.Path());
  ASSERT_TRUE(eleven);
  EXPECT_LT(support::Compare(faxes[1][0], *eleven, 120, cas::kHeaderRows).worstShare, 0.01);
}

// What rixo send made for a fax stays while its event may still need it
// (waiting for its next try) and goes once the event has ended for good:
// completed, or cancelled after a try. keep-send-pages keeps it.
TEST_F(SendEndToEnd, ThePagesOfAFaxGoOnceItsEventHasEndedForGood) {
  support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI",
                     "time-scale = 10000\nstation = 5550100 busy\ndial-retries = 0\nretry-minutes = 600\n");
  support::WriteFile(File("note.txt"), "Back on Monday.\n");
  support::WriteFile(FaxFolder() / "MINE.PAG", "my own page\r\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  ASSERT_EQ(Send("0201234567 " + support::Quoted(File("note.txt"))).code, 0);
  EXPECT_TRUE(support::Eventually([&] { return SendFiles().empty(); })) << SendFiles().size() << " files left";

  ASSERT_EQ(Send("5550100 " + support::Quoted(File("note.txt"))).code, 0);
  const std::filesystem::path journal = ws_.DriveC() / "CAS" / "JOURNAL.TXT";
  ASSERT_TRUE(support::Eventually([&] { return support::ReadFile(journal).find("\tretry\t") != std::string::npos; }));
  EXPECT_EQ(SendFiles().size(), 2u) << "the page and its list wait with the task";
  const std::string cancelled = Shell(ws_.Env() + RIXO_BINARY + " cancel 2 2>&1");
  EXPECT_NE(cancelled.find("Cancelled event 2"), std::string::npos) << cancelled;
  EXPECT_TRUE(support::Eventually([&] { return SendFiles().empty(); })) << SendFiles().size() << " files left";
  EXPECT_TRUE(std::filesystem::exists(FaxFolder() / "MINE.PAG"));
  ws_.Stop();

  support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\nkeep-send-pages = yes\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  ASSERT_EQ(Send("0201234567 " + support::Quoted(File("note.txt"))).code, 0);
  ASSERT_TRUE(support::Eventually([&] { return support::ReadFile(journal).find("\t3\tsend\tended") != std::string::npos; }));
  ws_.Stop();  // the driver tells the last ended sends as it stops
  EXPECT_EQ(SendFiles().size(), 2u);
}

// The shell speaks UTF-8, the programs code page 437: a name with umlauts is
// kept in the driver's records as the PC writes it, and every command and
// the journal say it as the shell does.
TEST_F(SendEndToEnd, ANameBeyondAsciiIsThePcsInTheQueueAndTheShellsInWhatIsSaid) {
  support::WriteFile(File("note.txt"), "Hallo\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Said said = Send("--to 'Jürgen Übel' 0201234567 " + support::Quoted(File("note.txt")));
  ASSERT_EQ(said.code, 0) << said.text;
  EXPECT_NE(said.text.find(" to 0201234567@Jürgen Übel\n"), std::string::npos) << said.text;
  const std::filesystem::path journal = ws_.DriveC() / "CAS" / "JOURNAL.TXT";
  ASSERT_TRUE(support::Eventually([&] { return support::ReadFile(journal).find("\tended\t") != std::string::npos; }));
  EXPECT_NE(support::ReadFile(journal).find("\tJürgen Übel\t"), std::string::npos) << support::ReadFile(journal);
  const std::string queue = Shell(ws_.Env() + RIXO_BINARY + " queue 2>&1");
  EXPECT_NE(queue.find("     1  Jürgen Übel          0201234567 "), std::string::npos) << queue;
}

// The good PDF comes first on the command line, so a send that handed files over one at a time
// would leave traces before it met the bad one.
TEST_F(SendEndToEnd, AFileThatCannotBeReadStopsTheSendBeforeAnyHandOver) {
  const std::filesystem::path pdf = support::MakePdf(files_.Path(), "good", 2);
  support::WriteFile(File("broken.pdf"), "%PDF-1.4\ncut off here");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  // One file that exists but breaks off after its PDF header, and one that does not exist. Both
  // must give code 2 and one line that names the file.
  for (const std::string& bad : {File("broken.pdf").string(), File("missing.txt").string()}) {
    const Said said = Send("0201234567 " + support::Quoted(pdf) + " " + support::Quoted(bad));
    EXPECT_EQ(said.code, 2) << said.text;
    EXPECT_EQ(std::count(said.text.begin(), said.text.end(), '\n'), 1) << said.text;
    EXPECT_NE(said.text.find(bad), std::string::npos) << said.text;
  }
  // Checked after both sends: neither page files nor a first queue entry may exist.
  EXPECT_TRUE(SendFiles().empty());
  EXPECT_FALSE(std::filesystem::exists(ws_.DriveC() / "CAS" / "QUEUE" / "E00001.CTL"));
  // A number without a file is a usage error, with code 2 as well.
  const Said usage = Send("0201234567");
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.text.find("usage: rixo send"), std::string::npos) << usage.text;
}

// A send asked again with its id: the first answer for each of its faxes,
// nothing queued again, and the pages it wrote the second time gone.
TEST_F(SendEndToEnd, ASendAskedAgainWithItsIdIsQueuedOnce) {
  const std::filesystem::path pdf = support::MakePdf(files_.Path(), "long", 12);
  ASSERT_FALSE(pdf.empty());
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Said first = Send("--id order-7 0201234567 " + support::Quoted(pdf));
  ASSERT_EQ(first.code, 0) << first.text;
  std::vector<std::string> written = SendFiles();
  std::sort(written.begin(), written.end());
  const Said again = Send("0201234567 --id order-7 " + support::Quoted(pdf));
  EXPECT_EQ(again.code, 0) << again.text;
  EXPECT_EQ(again.text, first.text);
  std::vector<std::string> after = SendFiles();
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, written);
  EXPECT_EQ(Received({10, 2}).size(), 2u);
}

// ws_.Start is not called here. The document itself is readable, so the code is 1 and not the 2 of
// a bad file.
TEST_F(SendEndToEnd, WithoutAWorkstationNothingIsLeftBehind) {
  support::WriteFile(File("note.txt"), "Back on Monday.\n");
  const Said said = Send("0201234567 " + support::Quoted(File("note.txt")));
  EXPECT_EQ(said.code, 1) << said.text;
  EXPECT_NE(said.text.find("no fax workstation is running"), std::string::npos) << said.text;
  EXPECT_TRUE(SendFiles().empty());
}

// Processes other than `rixo send` whose environment names the folder, by
// their ids: the renderer gets its scratch folder there, the keeper beside
// it is a copy of the send.
std::vector<int> ProcessesWithin(const std::filesystem::path& folder, int send) {
  std::vector<int> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == send) continue;
    if (support::ReadFile(entry.path() / "environ").find(folder.string()) != std::string::npos)
      found.push_back(std::stoi(name));
  }
  return found;
}

TEST_F(SendEndToEnd, AKilledSendLeavesNoRendererRunningAndNoFileBehind) {
  support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI", "page-seconds = 3600\n");
  support::WriteFile(File("forever.ps"), "%!PS\n/Helvetica findfont 20 scalefont setfont\n"
                                         "72 72 moveto (first) show showpage { } loop\n");
  const std::filesystem::path tmp = File("tmp");
  std::filesystem::create_directory(tmp);
  const std::string pidFile = File("send.pid").string();
  Shell("(TMPDIR=" + tmp.string() + " " + ws_.Env() + RIXO_BINARY + " send 0201234567 " +
        support::Quoted(File("forever.ps")) + " >/dev/null 2>&1 & echo $! >" + pidFile + ")");
  const int send = std::stoi(support::ReadFile(pidFile));
  // Ended on every way out of the test, so a failing one leaves no renderer.
  const std::unique_ptr<const int, void (*)(const int*)> ended(&send, [](const int* pid) { kill(*pid, SIGKILL); });
  // Ghostscript has written its scratch files and the first page.
  ASSERT_TRUE(support::Eventually(
      [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp, ec))
          if (entry.path().filename().string().starts_with("gs_")) return ProcessesWithin(tmp, send).size() >= 2;
        return false;
      },
      std::chrono::seconds(30)))
      << "ghostscript and its keeper never ran with their scratch files in the send's TMPDIR";
  kill(send, SIGKILL);
  EXPECT_TRUE(support::Eventually([&] { return ProcessesWithin(tmp, send).empty(); }, std::chrono::seconds(10)))
      << ProcessesWithin(tmp, send).size() << " renderers left running";
  EXPECT_TRUE(support::Eventually([&] { return std::filesystem::is_empty(tmp); }, std::chrono::seconds(10)))
      << "files left in " << tmp;
}

// As the print-to-fax backend hands a job over: /dev/fd/N is the send's own.
TEST_F(SendEndToEnd, PostScriptNamedByADescriptorIsRendered) {
  support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\npage-seconds = 10\n");
  support::WriteFile(File("job.ps"), "%!PS\n/Helvetica findfont 40 scalefont setfont\n"
                                     "72 500 moveto (Printed) show showpage\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Said said = Send("0201234567 /dev/fd/7 7<" + support::Quoted(File("job.ps")));
  EXPECT_EQ(said.code, 0) << said.text;
  const std::vector<std::vector<cas::Bitmap>> faxes = Received({1});
  ASSERT_EQ(faxes.size(), 1u);
  EXPECT_GT(support::InkBlots(faxes[0][0], cas::kHeaderRows, faxes[0][0].Height()), 0) << "the page is blank";
}

TEST_F(SendEndToEnd, NoThreadToRenderOnIsSaidNotCrashedOn) {
  const std::filesystem::path pdf = support::MakePdf(files_.Path(), "two", 2);
  ASSERT_FALSE(pdf.empty());
  // Every thread's stack is asked for at this size, which no machine gives.
  const std::string out = Shell("(ulimit -s 2000000000; " + ws_.Env() + RIXO_BINARY + " send 0201234567 " +
                                support::Quoted(pdf) + " 2>&1; echo \"code $?\")");
  EXPECT_NE(out.find("no thread could be started"), std::string::npos) << out;
  EXPECT_NE(out.find("code 2"), std::string::npos) << out;
  EXPECT_TRUE(SendFiles().empty());
}

TEST_F(SendEndToEnd, TheBoundsAndAnEncryptedPdfAreSaidInOneLine) {
  const std::filesystem::path pdf = support::MakePdf(files_.Path(), "twelve", 12);
  ASSERT_FALSE(pdf.empty());
  ASSERT_TRUE(support::Run("qpdf --encrypt secret owner 256 -- " + support::Quoted(pdf) + " " +
                           support::Quoted(File("locked.pdf"))));
  support::WriteFile(File("password"), "secret\n");
  support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\nsend-pages = 11\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  for (const std::string& args : {support::Quoted(pdf), support::Quoted(File("locked.pdf"))}) {
    const Said said = Send("0201234567 " + args);
    EXPECT_EQ(said.code, 2) << said.text;
    EXPECT_EQ(std::count(said.text.begin(), said.text.end(), '\n'), 1) << said.text;
  }
  EXPECT_NE(Send("0201234567 " + support::Quoted(pdf)).text.find("has 12 pages, more than the 11 a send takes"),
            std::string::npos);
  EXPECT_NE(Send("0201234567 " + support::Quoted(File("locked.pdf"))).text.find("is an encrypted PDF"), std::string::npos);
  EXPECT_TRUE(SendFiles().empty());
  EXPECT_FALSE(std::filesystem::exists(ws_.DriveC() / "CAS" / "QUEUE" / "E00001.CTL"));
  // With its password, from a file (never on the command line) or standard input.
  const std::filesystem::path two = support::MakePdf(files_.Path(), "two", 2);
  ASSERT_TRUE(support::Run("qpdf --encrypt secret owner 256 -- " + support::Quoted(two) + " " +
                           support::Quoted(File("two-locked.pdf"))));
  const Said fromFile = Send("--password-file " + support::Quoted(File("password")) + " 0201234567 " +
                             support::Quoted(File("two-locked.pdf")));
  EXPECT_EQ(fromFile.code, 0) << fromFile.text;
  const std::string piped = Shell("echo secret | " + ws_.Env() + RIXO_BINARY + " send --password-file - 0201234567 " +
                                  support::Quoted(File("two-locked.pdf")) + " 2>&1; echo \"code $?\"");
  EXPECT_NE(piped.find("code 0"), std::string::npos) << piped;
  EXPECT_EQ(Received({2, 2}).size(), 2u);
}

}  // namespace
}  // namespace rixo
