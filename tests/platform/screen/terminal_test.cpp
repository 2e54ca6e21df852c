// The terminal front end in a real terminal: tmux runs the probe program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/tmux_session.h"

namespace screen {
namespace {

using support::Shell;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
    // The probe is built beside this test program.
    probe_ = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "terminal_probe").string();
    if (!std::filesystem::exists(probe_)) GTEST_SKIP() << "no " << probe_;
  }

  void Start(int columns, int rows) { tmux_.Start(probe_ + "; echo PROBE-ENDED \\$?", columns, rows); }
  std::string Pane() { return tmux_.Pane(); }
  void Keys(const std::string& keys) { tmux_.Keys(keys); }
  std::string PaneWith(const std::string& text) { return tmux_.PaneWith(text); }

  std::string probe_;
  support::TmuxSession tmux_{"fax-terminal-test"};
};

TEST_F(TerminalTest, DrawsCodePage437AndNamesKeys) {
  Start(100, 30);
  // The last row is drawn last: once it shows, the whole screen does.
  const std::string pane = PaneWith("last row");
  EXPECT_NE(pane.find("╔═ probe äü═╗"), std::string::npos) << pane;
  EXPECT_NE(pane.find("░░░"), std::string::npos);
  EXPECT_NE(pane.find("last row"), std::string::npos);
  // A lone Esc is told from an Alt key by the pause after it: it goes alone.
  Keys("a Up F7");
  PaneWith("F7");
  Keys("Escape");
  PaneWith("Esc");
  Keys("C-y M-x BSpace C-Left NPage Home DC Enter");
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
  const std::string pane = tmux_.Pane(true);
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
  tmux_.Resize(90, 26);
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
