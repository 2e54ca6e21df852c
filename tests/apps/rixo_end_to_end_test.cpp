// The real rixo program, as a user runs it: in a terminal (tmux), from a
// script with its keys on standard input, and the hand-over from another
// shell.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/cas/pages/pcx.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_session.h"

namespace rixo {
namespace {

using support::Shell;

class RixoEndToEnd : public ::testing::Test {
 protected:
  RixoEndToEnd() {
    std::filesystem::create_directories(data_.Path() / "data");
    std::filesystem::create_directories(run_.Path());
    std::filesystem::permissions(run_.Path(), std::filesystem::perms::owner_all);
  }
  // The host with its own data and runtime folders, so that it neither sees
  // nor disturbs the user's workstation.
  std::string Host(const std::string& args) const {
    return "env XDG_DATA_HOME=" + (data_.Path() / "data").string() + " XDG_RUNTIME_DIR=" + run_.Path().string() +
           " " + RIXO_BINARY + " " + args;
  }
  std::filesystem::path DriveC() const { return data_.Path() / "data" / "rixo" / "C"; }

  support::TempFolder data_;
  support::TempFolder run_;
};

TEST_F(RixoEndToEnd, StartsInATerminalShowsTheMenuAndStatusAndQuits) {
  if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  support::TmuxSession tmux("rixo-e2e");
  tmux.Start(Host(""));
  const std::string pane = tmux.PaneWith("Waiting for event...");
  EXPECT_NE(pane.find("Fax Menu"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Current Fax Status"), std::string::npos) << pane;
  tmux.Keys("Escape");
  tmux.PaneWith("Sure you want to quit?");
  tmux.Keys("y");
  const std::string after = tmux.PaneWith("ENDED");
  // The terminal is given back and the DOS screen's text is left on it.
  EXPECT_NE(after.find("Tivora installed!"), std::string::npos) << after;
  EXPECT_NE(after.find("ENDED 0"), std::string::npos) << after;
  EXPECT_EQ(after.find("Fax Menu"), std::string::npos) << after;
  EXPECT_TRUE(std::filesystem::is_directory(DriveC() / "RIXO" / "FAX" / "DOC"));
}

TEST_F(RixoEndToEnd, HandsADocumentOverToTheRunningMonitor) {
  if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  // REPORT.FAX: one page, PAGE1, whose PCX file lies in the current folder.
  const std::filesystem::path fax = DriveC() / "RIXO" / "FAX";
  std::string pageList(91, '\0');
  pageList[0] = 1;
  pageList[1] = 5;
  pageList.replace(2, 5, "PAGE1");
  support::WriteFile(fax / "REPORT.FAX", pageList);
  const std::vector<std::uint8_t> pcx = cas::EncodePcx(cas::ScanPage(""), 196);
  support::WriteFile(DriveC() / "PAGE1.PCX", std::string(pcx.begin(), pcx.end()));

  EXPECT_NE(Shell(Host("handover REPORT 5551234@Smith") + "; echo code $?").find("code 1"), std::string::npos)
      << "no workstation runs yet";
  support::TmuxSession tmux("rixo-e2e-handover");
  tmux.Start(Host(""));
  tmux.PaneWith("Waiting for event...");
  const std::string said = Shell(Host("handover REPORT 5551234@Smith") + " 2>&1; echo code $?");
  EXPECT_NE(said.find("code 0"), std::string::npos) << said;
  const std::string pane = tmux.PaneWith("Fax: Smith");
  EXPECT_NE(pane.find("Fax: Smith"), std::string::npos) << pane;
  EXPECT_EQ(std::filesystem::file_size(fax / "ECFFTR.REC"), 383u + 128u);
  tmux.Keys("Escape");
  tmux.PaneWith("Sure you want to quit?");
  tmux.Keys("y");
  EXPECT_NE(tmux.PaneWith("ENDED").find("ENDED 0"), std::string::npos);
}

// Ctrl-C ends the workstation as Quit does; with a fax in the queue it asks
// first, and the queue is kept either way.
TEST_F(RixoEndToEnd, CtrlCAsksWhileAFaxWaitsAndEndsCleanly) {
  if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
  {
    support::TmuxSession tmux("rixo-e2e-ctrlc-idle");
    tmux.Start(Host(""));
    tmux.PaneWith("Waiting for event...");
    tmux.Keys("C-c");
    const std::string after = tmux.PaneWith("ENDED");
    EXPECT_NE(after.find("ENDED 0"), std::string::npos) << "no fax waits: no question";
    // The DOS screen is left on the terminal, as after Quit.
    EXPECT_NE(after.find("Tivora installed!"), std::string::npos) << after;
    EXPECT_EQ(after.find("Fax Menu"), std::string::npos) << after;
  }
  // A busy number tried again in an hour keeps the fax waiting.
  support::WriteFile(DriveC() / "CAS" / "CAS.INI",
                                "station = 5551234 busy\ndial-retries = 0\ntries = 5\nretry-minutes = 60\n"
                                "time-scale = 50\n");
  std::string pageList(91, '\0');
  pageList[0] = 1;
  pageList[1] = 5;
  pageList.replace(2, 5, "PAGE1");
  support::WriteFile(DriveC() / "RIXO" / "FAX" / "REPORT.FAX", pageList);
  const std::vector<std::uint8_t> pcx = cas::EncodePcx(cas::ScanPage(""), 196);
  support::WriteFile(DriveC() / "RIXO" / "FAX" / "PAGE1.PCX", std::string(pcx.begin(), pcx.end()));
  support::TmuxSession tmux("rixo-e2e-ctrlc");
  tmux.Start(Host(""));
  tmux.PaneWith("Waiting for event...");
  const std::string said = Shell(Host("handover REPORT 5551234@Smith") + " 2>&1; echo code $?");
  ASSERT_NE(said.find("code 0"), std::string::npos) << said;
  tmux.Keys("C-c");
  tmux.PaneWith("Quit the workstation? (Y/N)");
  tmux.Keys("n");
  // The answer is taken before the next Ctrl-C, or that one's "y" would
  // meet the first question's box.
  for (int i = 0; i < 200 && tmux.Pane().find("Quit the workstation?") != std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  tmux.Keys("C-c");
  tmux.PaneWith("Quit the workstation? (Y/N)");
  tmux.Keys("y");
  EXPECT_NE(tmux.PaneWith("ENDED").find("ENDED 0"), std::string::npos);
  int controlFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DriveC() / "CAS" / "QUEUE"))
    controlFiles += entry.path().extension() == ".CTL";
  EXPECT_EQ(controlFiles, 1) << "the waiting fax stays in the queue";
}

TEST_F(RixoEndToEnd, WithoutATerminalKeysComeFromStandardInput) {
  // Esc (ESC ESC in a key stream), then y: the fax menu's quit question answered.
  const std::string out = Shell("printf '\\033\\033y' | " + Host("--run PRAVEN") + "; echo code $?");
  EXPECT_NE(out.find("code 0"), std::string::npos) << out;
}

TEST_F(RixoEndToEnd, BadOptionsGetOneLineAndCodeTwo) {
  for (const std::string args : {"--bogus", "--drive D=", "--run EDLIN"}) {
    const std::string out = Shell(Host(args) + " 2>&1; echo code $?");
    EXPECT_NE(out.find("code 2"), std::string::npos) << args << ": " << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << args << ": " << out;
  }
  EXPECT_NE(Shell(Host("--help")).find("usage: rixo"), std::string::npos);
}

}  // namespace
}  // namespace rixo
