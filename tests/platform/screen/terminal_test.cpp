// The terminal front end in a real terminal: tmux runs the probe program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace screen {
namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    // The probe is built beside this test program.
    probe_ = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "terminal_probe").string();
    if (!std::filesystem::exists(probe_)) GTEST_SKIP() << "no " << probe_;
    session_ = "fax-terminal-test-" + std::to_string(::getpid());
  }
  void TearDown() override {
    if (!session_.empty()) Shell("tmux kill-session -t " + session_);
  }

  void Start(int columns, int rows) {
    Shell("tmux new-session -d -s " + session_ + " -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " \"env TERM=xterm-256color LANG=C.UTF-8 " + probe_ + "; echo PROBE-ENDED \\$?; sleep 30\"");
  }
  std::string Pane() { return Shell("tmux capture-pane -p -t " + session_); }
  void Keys(const std::string& keys) { Shell("tmux send-keys -t " + session_ + " " + keys); }
  // The pane once it holds text, or what it holds after a few seconds.
  std::string PaneWith(const std::string& text) {
    std::string pane;
    for (int i = 0; i < 100; ++i) {
      pane = Pane();
      if (pane.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pane;
  }

  std::string probe_;
  std::string session_;
};

TEST_F(TerminalTest, DrawsCodePage437AndNamesKeys) {
  Start(100, 30);
  const std::string pane = PaneWith("probe");
  EXPECT_NE(pane.find("╔═ probe äü═╗"), std::string::npos) << pane;
  EXPECT_NE(pane.find("░░░"), std::string::npos);
  EXPECT_NE(pane.find("last row"), std::string::npos);
  Keys("a Up F7 Escape C-y M-x BSpace C-Left NPage Home DC Enter");
  const std::string after = PaneWith("Enter");
  EXPECT_NE(after.find("keys: a Up F7 Esc Ctrl-Y Alt-X Backspace Ctrl-Left PgDn Home Del Enter"), std::string::npos)
      << after;
  Keys("q");
  EXPECT_NE(PaneWith("PROBE-ENDED").find("PROBE-ENDED 0"), std::string::npos);
}

TEST_F(TerminalTest, PcColoursBecomeTheTerminalsColours) {
  Start(100, 30);
  PaneWith("last row");
  // "last row" is yellow on red (4Eh): red is the terminal's colour 1, not
  // the PC's 4 (blue).
  const std::string pane = Shell("tmux capture-pane -e -p -t " + session_);
  const std::size_t at = pane.find("last row");
  ASSERT_NE(at, std::string::npos);
  const std::string before = pane.substr(pane.rfind('\n', at) + 1, at - pane.rfind('\n', at) - 1);
  EXPECT_NE(before.find("41"), std::string::npos) << before;
  EXPECT_EQ(before.find("44"), std::string::npos) << before;
}

TEST_F(TerminalTest, SmallTerminalSaysSoAndRedrawsWhenResized) {
  Start(60, 20);
  std::string pane = PaneWith("needs");
  EXPECT_NE(pane.find("The terminal is 60x20; the workstation needs 80x25."), std::string::npos) << pane;
  EXPECT_EQ(pane.find("probe"), std::string::npos);
  Shell("tmux resize-window -t " + session_ + " -x 90 -y 26");
  pane = PaneWith("probe");
  EXPECT_NE(pane.find("╔═ probe"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("needs"), std::string::npos);
}

TEST_F(TerminalTest, TerminalIsGivenBackAfterACrash) {
  Start(100, 30);
  PaneWith("probe");
  Keys("k");
  const std::string pane = PaneWith("PROBE-ENDED");
  // The shell's exit status of a SIGSEGV, and the probe's screen gone.
  EXPECT_NE(pane.find("PROBE-ENDED 139"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("probe äü"), std::string::npos) << pane;
}

}  // namespace
}  // namespace screen
