// What the terminal shows after a run of editing keys, each sent as the
// few cells it changed (inserted and deleted cells, scrolled rows, colours
// kept from one update to the next), is what drawing it all anew shows;
// and a terminal left to the shell (Ctrl-Z) or written over by another
// program gets the whole screen back.
#include <gtest/gtest.h>

#include <cctype>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/cp437.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_session.h"

namespace rixo {
namespace {

// One cell of a pane as tmux holds it.
struct PaneCell {
  char32_t character = ' ';
  int fg = -1, bg = -1;
  bool bold = false, reverse = false;
};

// The colour an SGR sequence sets, from its numbers at i on; i moves past them.
int ColourAt(const std::vector<int>& n, std::size_t& i, int base) {
  if (n[i] == base + 8 && i + 2 < n.size() && n[i + 1] == 5) {
    i += 2;
    return n[i];
  }
  if (n[i] == base + 9) return -1;
  return n[i] >= base + 60 ? n[i] - base - 60 + 8 : n[i] - base;
}

void ApplySgr(const std::string& numbers, PaneCell& pen) {
  std::vector<int> n;
  std::size_t at = 0;
  do {
    const std::size_t end = numbers.find(';', at);
    const std::string part = numbers.substr(at, end == std::string::npos ? std::string::npos : end - at);
    n.push_back(part.empty() ? 0 : std::stoi(part));
    at = end == std::string::npos ? end : end + 1;
  } while (at != std::string::npos);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int v = n[i];
    if (v == 0) pen = PaneCell{};
    else if (v == 1) pen.bold = true;
    else if (v == 22) pen.bold = false;
    else if (v == 7) pen.reverse = true;
    else if (v == 27) pen.reverse = false;
    else if ((v >= 30 && v <= 39) || (v >= 90 && v <= 97)) pen.fg = ColourAt(n, i, 30);
    else if ((v >= 40 && v <= 49) || (v >= 100 && v <= 107)) pen.bg = ColourAt(n, i, 40);
  }
}

// `tmux capture-pane -e`, cell by cell, each row filled out to its width.
std::vector<std::vector<PaneCell>> Cells(const std::string& captured, int columns) {
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell pen;
  for (std::size_t at = 0; at < captured.size();) {
    if (captured[at] == '\n') {
      rows.emplace_back();
      ++at;
    } else if (captured.compare(at, 2, "\x1b[") == 0) {
      const std::size_t end = captured.find_first_of("ABCDEFGHJKSTfmhlr", at + 2);
      if (end != std::string::npos && captured[end] == 'm') ApplySgr(captured.substr(at + 2, end - at - 2), pen);
      at = end == std::string::npos ? captured.size() : end + 1;
    } else {
      PaneCell cell = pen;
      cell.character = text::DecodeUtf8(captured, at).value_or(U'?');
      rows.back().push_back(cell);
    }
  }
  for (auto& row : rows) row.resize(static_cast<std::size_t>(columns));
  return rows;
}

bool LookAlike(const PaneCell& a, const PaneCell& b) {
  if (a.character != b.character) return false;
  // A blank shows only its background.
  if (a.character == ' ') return (a.reverse ? a.fg + 1000 : a.bg) == (b.reverse ? b.fg + 1000 : b.bg);
  return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.reverse == b.reverse;
}

// The pane once it has not changed for a while.
std::string Settled(const support::TmuxSession& tmux) {
  std::string last = tmux.Pane(true);
  for (int quiet = 0, i = 0; quiet < 4 && i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::string now = tmux.Pane(true);
    quiet = now == last ? quiet + 1 : 0;
    last = now;
  }
  return last;
}

// Two captures of an 80-column pane look alike cell for cell.
void ExpectSameCells(const std::string& first, const std::string& second) {
  const auto before = Cells(first, 80), after = Cells(second, 80);
  ASSERT_EQ(before.size(), after.size()) << first << "\n----\n" << second;
  int differing = 0;
  for (std::size_t r = 0; r < before.size(); ++r)
    for (std::size_t c = 0; c < 80; ++c)
      if (!LookAlike(before[r][c], after[r][c])) {
        ADD_FAILURE() << "row " << r + 1 << " column " << c + 1 << " differs:\n" << first << "\n----\n" << second;
        if (++differing > 3) return;
      }
}

std::string CursorOf(const support::TmuxSession& tmux) {
  return tmux.Format("#{cursor_x},#{cursor_y},#{cursor_flag}");
}

// The pane now, and again once a resize has had it drawn anew from nothing,
// look alike cell for cell, the cursor in the same place.
void ExpectLikeRedrawn(const support::TmuxSession& tmux) {
  const std::string edited = Settled(tmux);
  const std::string cursor = CursorOf(tmux);
  tmux.Resize(81, 25);
  Settled(tmux);
  tmux.Resize(80, 25);
  const std::string redrawn = Settled(tmux);
  const std::string shown = tmux.Pane();
  ASSERT_NE(shown.find("Workfile: TEXT.TXT"), std::string::npos) << shown;
  ASSERT_EQ(shown.find("ENDED"), std::string::npos) << shown;
  EXPECT_EQ(cursor, CursorOf(tmux));
  ExpectSameCells(edited, redrawn);
}

// The terminals the workstation is drawn on: each as tmux runs it (which
// the program knows by TMUX, and so what tmux does beyond the description),
// and some by their description alone, as for a program that cannot know.
struct Terminal {
  const char* term;
  bool described = false;
};

void PrintTo(const Terminal& terminal, std::ostream* out) {
  *out << terminal.term << (terminal.described ? " by its description" : " in tmux");
}

std::string TerminalName(const ::testing::TestParamInfo<Terminal>& info) {
  std::string name = info.param.term;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return info.param.described ? name + "_described" : name;
}

// The workstation in an 80x25 tmux pane with a text of 60 lines to open.
class TerminalRedraw : public ::testing::TestWithParam<Terminal> {
 protected:
  void SetUp() override {
    if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
    std::filesystem::permissions(run_.Path(), std::filesystem::perms::owner_all);
    const std::filesystem::path doc = data_.Path() / "rixo" / "C" / "RIXO" / "FAX" / "DOC";
    std::filesystem::create_directories(doc);
    std::string text;
    for (int n = 1; n <= 60; ++n) text += "Line " + std::to_string(n) + ": the quick brown fox jumps over the lazy dog\r\n";
    support::WriteFile(doc / "TEXT.TXT", text);
    // The screen as wide as the terminal: cells are inserted, deleted and scrolled.
    const std::string terminal = std::string(GetParam().described ? "env -u TMUX" : "env") + " TERM=" + GetParam().term;
    tmux_.Start(terminal + " XDG_DATA_HOME=" + data_.Path().string() + " XDG_RUNTIME_DIR=" + run_.Path().string() +
                    " " + RIXO_BINARY,
                80, 25);
    ASSERT_NE(tmux_.PaneWith("Waiting for event...").find("Fax Menu"), std::string::npos);
  }

  // From the fax menu into the editor, the text opened.
  void OpenText() {
    tmux_.Keys("Enter");
    tmux_.PaneWith("Workfile");
    tmux_.Keys("F3");
    tmux_.PaneWith("Files");
    tmux_.Keys("TEXT.TXT Enter");
    ASSERT_NE(tmux_.PaneWith("Line 1:").find("Workfile: TEXT.TXT"), std::string::npos);
  }

  void Send(std::initializer_list<const char*> steps) {
    for (const char* keys : steps) {
      tmux_.Keys(keys);
      Settled(tmux_);
    }
  }

  support::TempFolder data_, run_;
  support::TmuxSession tmux_{"rixo-redraw"};
};

constexpr const char* kDown26 =
    "Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down "
    "Down Down Down Down";

TEST_P(TerminalRedraw, EditingShowsWhatAFullRedrawShows) {
  OpenText();
  // Each stretch is compared before a later key could draw over what it left.
  // At a line's end, in front of text, and deleted again.
  Send({"Down Down Down Down", "End x y z", "Home a b", "BSpace BSpace Delete"});
  ExpectLikeRedrawn(tmux_);
  // A line split and joined: the rows below it scrolled down and up.
  Send({"Right Right Right Enter", "BSpace"});
  ExpectLikeRedrawn(tmux_);
  // Rows scrolled up with the changed line still in view.
  Send({kDown26});
  ExpectLikeRedrawn(tmux_);
  // A page down and up, rows scrolled, the cursor up and down across the
  // scrolled rows' edge, and typing there.
  Send({"NPage", "PPage", kDown26, "Up Up Up Up Up Up Up Up", "Down Down Down Down Down Down Down",
        "End q r s"});
  ExpectLikeRedrawn(tmux_);
  EXPECT_NE(tmux_.Pane().find("qrs"), std::string::npos) << tmux_.Pane();
}

// The rows the editor's text scrolls in are kept as the terminal's scroll
// region from its first screen on: each change of what lies over them, of
// the terminal and of the program leaves the region a scroll can use.
TEST_P(TerminalRedraw, ScrollingAfterTheScrollingRowsChanged) {
  OpenText();
  // A menu over the text and gone again.
  Send({"Escape", "Escape", kDown26});
  ExpectLikeRedrawn(tmux_);
  // The cursor under the status window: the editor comes up over it and
  // scrolls there, then goes under it again.
  Send({"End", "Down Down", "Home", "Down"});
  ExpectLikeRedrawn(tmux_);
  // A terminal too small for a while.
  tmux_.Resize(60, 20);
  tmux_.PaneWith("The terminal is 60x20");
  tmux_.Resize(80, 25);
  tmux_.PaneWith("Workfile: TEXT.TXT");
  Send({"Down Down Down"});
  ExpectLikeRedrawn(tmux_);
  // The editor left for the fax menu and entered again.
  Send({"M-x", "y"});
  ASSERT_NE(tmux_.PaneWith("Fax Menu").find("Edit fax"), std::string::npos);
  OpenText();
  Send({kDown26});
  ExpectLikeRedrawn(tmux_);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalRedraw,
                         ::testing::Values(Terminal{"xterm-256color"}, Terminal{"screen"}, Terminal{"screen-256color"},
                                           Terminal{"tmux-256color"}, Terminal{"linux"}, Terminal{"screen", true},
                                           Terminal{"linux", true}),
                         TerminalName);

// The workstation started from an interactive shell in an 80x25 pane, a
// dialog open with a field typed into.
class TerminalComesBack : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::TmuxAvailable()) GTEST_SKIP() << "no tmux";
    std::filesystem::permissions(run_.Path(), std::filesystem::perms::owner_all);
    // What the shell's terminal modes are, said in one word.
    std::ofstream(run_.Path() / "modes.sh")
        << "case \" $(stty -a) \" in *' -icanon '*|*' -echo '*) echo MODES-RAW ;; *) echo MODES-COOKED ;; esac\n";
    tmux_.StartShell(80, 25);
    tmux_.Keys("'env XDG_DATA_HOME=" + data_.Path().string() + " XDG_RUNTIME_DIR=" + run_.Path().string() + " " +
               RIXO_BINARY + "' Enter");
    ASSERT_NE(tmux_.PaneWith("Waiting for event...").find("Fax Menu"), std::string::npos) << tmux_.Pane();
    tmux_.Keys("Down Enter");
    tmux_.PaneWith("Send Menu");
    tmux_.Keys("Down Down Down 0 2 0 1");
    ASSERT_NE(tmux_.PaneWith(":  0201").find("FaxNumber        :  0201"), std::string::npos) << tmux_.Pane();
  }

  std::string ShellModes() {
    tmux_.Keys("'clear; sh " + (run_.Path() / "modes.sh").string() + "' Enter");
    const std::string pane = tmux_.PaneWith("MODES-");
    return pane.find("MODES-COOKED") != std::string::npos ? "cooked" : pane;
  }

  support::TempFolder data_, run_;
  support::TmuxSession tmux_{"rixo-back"};
};

TEST_F(TerminalComesBack, CtrlZGivesTheShellItsTerminalAndFgBringsTheWholeScreenBack) {
  const std::string before = Settled(tmux_);
  const std::string cursor = CursorOf(tmux_);
  tmux_.Keys("C-z");
  const std::string stopped = tmux_.PaneWith("Stopped");
  EXPECT_EQ(stopped.find("Send Menu"), std::string::npos) << stopped;
  EXPECT_EQ(ShellModes(), "cooked");
  tmux_.Keys("'clear; fg' Enter");
  tmux_.PaneWith("Send Menu");
  ExpectSameCells(before, Settled(tmux_));
  EXPECT_EQ(cursor, CursorOf(tmux_));
  // The field takes keys as before, and the dialog its arrows.
  tmux_.Keys("2 3 Enter Down");
  // The field shows the digits as each is typed, before Enter ends it.
  EXPECT_NE(tmux_.PaneWith("FaxNumber        :  020123 ").find("FaxNumber        :  020123 "), std::string::npos)
      << tmux_.Pane();
  // Stopped again and gone on, it ends as ever and leaves the shell's modes.
  tmux_.Keys("C-z");
  tmux_.PaneWith("Stopped");
  tmux_.Keys("'clear; fg' Enter");
  tmux_.PaneWith("Send Menu");
  // Esc goes alone: with a key close behind it, it would be Alt and that key.
  for (const char* key : {"Escape", "y", "Escape", "y"}) {
    tmux_.Keys(key);
    Settled(tmux_);
  }
  EXPECT_EQ(ShellModes(), "cooked");
}

TEST_F(TerminalComesBack, CtrlLDrawsTheScreenAnewOverWhatAnotherProgramWrote) {
  const std::string before = Settled(tmux_);
  std::ofstream(tmux_.PaneTty()) << "\x1b[HSCRIBBLED OVER\x1b[2;1H\x1b[KAND ERASED" << std::flush;
  ASSERT_NE(tmux_.PaneWith("SCRIBBLED").find("AND ERASED"), std::string::npos);
  tmux_.Keys("C-l");
  // "Send Menu" stood on the pane before: what shows the redraw came is the scribble gone.
  ASSERT_EQ(tmux_.PaneWithout("SCRIBBLED").find("SCRIBBLED"), std::string::npos) << tmux_.Pane();
  ExpectSameCells(before, Settled(tmux_));
  // Ctrl-L is no key of the field's: nothing was typed.
  EXPECT_NE(tmux_.Pane().find("FaxNumber        :  0201____"), std::string::npos) << tmux_.Pane();
}

}  // namespace
}  // namespace rixo
