// A station calls the running workstation from another shell (`rixo
// call-in`), the monitor shows the reception, and `rixo inbox` lists it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/page_header.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_session.h"

namespace rixo {
namespace {

using support::Shell;

// Draws a page that can be told from its neighbours. The upper block starts at column 200 times
// the number, so page 1 has it at 200 to 600 and page 2 at 400 to 800, both in rows 300 to 700.
// The band over the last 80 rows makes a page that lost rows at its foot fail the comparison.
cas::Bitmap MarkedPage(int number) {
  cas::Bitmap page(cas::kFaxWidth, cas::kFineRows);
  page.FillRect(200 * number, 300, 200 * number + 400, 700);
  page.FillRect(0, cas::kFineRows - 80, cas::kFaxWidth - 1, cas::kFineRows - 1);
  return page;
}

// Compares two pages row by row from kHeaderRows down, so that a header written over the top of a
// received page does not count as a difference. The sizes are compared first because std::equal is
// given no end for the second row and would otherwise read past a narrower one.
bool SameBelowHeader(const cas::Bitmap& a, const cas::Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = cas::kHeaderRows; y < a.Height(); ++y)
    if (!std::equal(a.Row(y).begin(), a.Row(y).end(), b.Row(y).begin())) return false;
  return true;
}

// Gives each test its own data folder and runtime directory. Host() puts both into the environment
// of the commands it builds, so the workstation and the commands that call it meet there and not
// at one the user has running.
class CallInEndToEnd : public ::testing::Test {
 protected:
  CallInEndToEnd() {
    std::filesystem::create_directories(DriveC() / "CAS");
    std::filesystem::create_directories(run_.Path());
    std::filesystem::permissions(run_.Path(), std::filesystem::perms::owner_all);
    // The settings have to be on disk before a test starts the workstation. The inbox test appends
    // its own line to this same file.
    std::ofstream(DriveC() / "CAS" / "CAS.INI") << "time-scale = 10\nlinger-seconds = 30\n";
  }
  // The paths go into the shell's command line without quotes, so the temporary folders need names
  // without blanks.
  std::string Host(const std::string& args) const {
    return "env XDG_DATA_HOME=" + (data_.Path() / "data").string() + " XDG_RUNTIME_DIR=" + run_.Path().string() +
           " " + RIXO_BINARY + " " + args;
  }
  std::filesystem::path DriveC() const { return data_.Path() / "data" / "rixo" / "C"; }
  std::filesystem::path Inbox() const { return data_.Path() / "data" / "rixo" / "Inbox"; }

  support::TempFolder data_;
  support::TempFolder run_;
};

TEST_F(CallInEndToEnd, AThreePageTiffArrivesWhileTheMonitorShowsItAndLandsInTheInbox) {
  if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  const std::vector<cas::Bitmap> pages = {MarkedPage(1), MarkedPage(2), MarkedPage(3)};
  const std::filesystem::path tiff = data_.Path() / "three.tif";
  ASSERT_TRUE(cas::WriteFaxTiff(tiff, pages));
  // This call has to come before the session below starts the workstation. The file is a good fax,
  // so the exit code speaks for the missing workstation alone.
  EXPECT_NE(Shell(Host("call-in " + tiff.string()) + "; echo code $?").find("code 1"), std::string::npos)
      << "no workstation runs yet";

  support::TmuxSession tmux("rixo-e2e-call-in");
  tmux.Start(Host(""));
  // The idle line shows that the workstation is up. A caller started earlier could still find
  // nobody there, as the call above does.
  tmux.PaneWith("Waiting for event...");
  // The caller gets a session of its own, so the test can watch the monitor's pane while the call
  // is still going on.
  support::TmuxSession caller("rixo-e2e-caller");
  caller.Start(Host("call-in --from '0201 555' --ident 'BRANCH OFFICE' " + tiff.string()));
  EXPECT_NE(tmux.PaneWith("Receiving status").find("Receiving status"), std::string::npos) << tmux.Pane();
  std::string said;
  // A single wait may end before three pages are through, so up to twelve are made, and the last
  // pane read is what the checks below look at.
  for (int i = 0; i < 12 && said.find("ENDED") == std::string::npos; ++i) said = caller.PaneWith("ENDED");
  EXPECT_NE(said.find("Done: 3 pages received from BRANCH OFFICE"), std::string::npos) << said;
  EXPECT_NE(said.find("ENDED 0"), std::string::npos) << said;
  EXPECT_NE(tmux.PaneWith("Command completed").find("Command completed"), std::string::npos) << tmux.Pane();

  const std::string listed = Shell(Host("inbox") + "; echo code $?");
  // The blanks belong to the check: the caller's ident and number fill a padded column, and the
  // page count 3 stands after it.
  EXPECT_NE(listed.find("BRANCH OFFICE, 0201 555                 3  "), std::string::npos) << listed;
  EXPECT_NE(listed.find("code 0"), std::string::npos) << listed;
  std::vector<std::filesystem::path> tiffs;
  for (const auto& entry : std::filesystem::directory_iterator(Inbox()))
    if (entry.path().extension() == ".tif") tiffs.push_back(entry.path());
  // Three pages must make one file, not three. The ASSERT also guards tiffs[0] below.
  ASSERT_EQ(tiffs.size(), 1u);
  EXPECT_NE(listed.find(tiffs[0].filename().string()), std::string::npos) << listed;
  const std::optional<std::vector<cas::Bitmap>> received = cas::ReadFaxTiff(tiffs[0]);
  ASSERT_TRUE(received && received->size() == 3u);
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(SameBelowHeader((*received)[p], pages[p])) << "page " << p + 1;

  tmux.Keys("Escape");
  // The answer is typed once the question is on the screen, since a key sent earlier could go to
  // another window.
  tmux.PaneWith("Sure you want to quit?");
  tmux.Keys("y");
  EXPECT_NE(tmux.PaneWith("ENDED").find("ENDED 0"), std::string::npos);
}

// The inbox cannot take the fax (a file is in the way of its folder): the
// call-in says so with its own code, and the queue and the inbox listing
// name the fax that waits.
TEST_F(CallInEndToEnd, AFaxTheInboxCannotTakeEndsTheCallInWithItsOwnCode) {
  if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  // A plain file stands where a folder would be needed, so making blocked/Inbox fails for any
  // user, root included, which taking away permissions would not ensure.
  const std::filesystem::path blocked = data_.Path() / "blocked";
  std::ofstream(blocked) << "in the way";
  std::ofstream(DriveC() / "CAS" / "CAS.INI", std::ios::app) << "inbox-directory = " << (blocked / "Inbox").string()
                                                                << "\n";
  const std::filesystem::path tiff = data_.Path() / "one.tif";
  ASSERT_TRUE(cas::WriteFaxTiff(tiff, {MarkedPage(1)}));
  support::TmuxSession tmux("rixo-e2e-held");
  tmux.Start(Host(""));
  tmux.PaneWith("Waiting for event...");
  // The error stream is joined to the output, so the message is found whichever of the two it is
  // written to.
  const std::string said = Shell(Host("call-in --ident 'BRANCH OFFICE' " + tiff.string()) + " 2>&1; echo code $?");
  EXPECT_NE(said.find("1 page received from BRANCH OFFICE as event 1, but not in the inbox yet: no new file can be made in " +
                      (blocked / "Inbox").string()),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("code 7"), std::string::npos) << said;
  // The workstation is still running here, and both listings are read before it is told to quit.
  // They must name the same event 1 that the call-in reported.
  const std::string queue = Shell(Host("queue"));
  EXPECT_NE(queue.find("Not in the inbox yet: 1, written there when it can be\n     1  BRANCH OFFICE"), std::string::npos)
      << queue;
  const std::string inbox = Shell(Host("inbox"));
  EXPECT_NE(inbox.find("Not in the inbox yet: event 1 from BRANCH OFFICE, 1 page: no new file can be made"),
            std::string::npos)
      << inbox;
  tmux.Keys("Escape");
  tmux.PaneWith("Sure you want to quit?");
  tmux.Keys("y");
  tmux.PaneWith("ENDED");
}

// No workstation is started here. A good file would end with code 1, as in the first test, so code
// 5 shows that the file is looked at before anybody is called.
TEST_F(CallInEndToEnd, AFileThatIsNoDocumentGetsOneLineAndNobodyCalls) {
  std::ofstream(data_.Path() / "junk.bin") << std::string("\x01\x02\x03 not a document") + std::string(2, '\0');
  const std::string said = Shell(Host("call-in " + (data_.Path() / "junk.bin").string()) + " 2>&1; echo code $?");
  EXPECT_NE(said.find("nobody called"), std::string::npos) << said;
  EXPECT_NE(said.find("code 5"), std::string::npos) << said;
}

}  // namespace
}  // namespace rixo
