// `rixo view FILE [--page N] [--mode symbols|sixel|kitty]`: a fax page in
// the terminal. PageDown and PageUp go between pages, + and - zoom into the
// top of the page, the arrow keys move over it, q quits.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "apps/rixo/commands.h"
#include "apps/rixo/fax_view.h"

namespace rixo {

namespace {

// Returned both when the file cannot be loaded and when --page lies past its last page.
constexpr int kExitNotAFaxPage = 2;
constexpr double kMostZoom = 16;

enum class Key { kNone, kQuit, kNextPage, kPreviousPage, kZoomIn, kZoomOut, kUp, kDown, kLeft, kRight };

// The terminal without line editing or echo, on its alternate screen, for
// as long as the view lasts.
class RawTerminal {
 public:
  // The saved settings are the ones the destructor puts back, so they are read before anything is
  // changed.
  RawTerminal() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both VMIN and VTIME at zero, read returns at once; the waiting is left to poll in
    // ReadKey.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    std::fputs("\x1b[?1049h\x1b[?25l", stdout);
  }
  // Undoes the constructor in reverse: cursor, normal screen, then line editing and echo, the last
  // only if they were really changed.
  ~RawTerminal() {
    std::fputs("\x1b[?25h\x1b[?1049l", stdout);
    std::fflush(stdout);
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  // A copy would leave the alternate screen and restore the settings a second time.
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

std::pair<int, int> TerminalSize() {
  winsize size{};
  // A height of one row is refused because Draw gives the last row to the status line and would
  // have none left for the page. Output that is not a terminal gets 80 by 24.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 1) return {size.ws_col, size.ws_row};
  return {80, 24};
}

// A key, or kNone when none came within the wait (the size is looked at again then).
Key ReadKey(int waitMs) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, waitMs) <= 0) return Key::kNone;
  // An escape sequence comes as several bytes, PageDown as four, and is compared whole, so one
  // read takes up to eight.
  char bytes[8] = {};
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n <= 0) return Key::kQuit;  // the input is gone
  const std::string key(bytes, static_cast<std::size_t>(n));
  if (key == "q" || key == "Q" || key == "\x03") return Key::kQuit;
  if (key == "+" || key == "=") return Key::kZoomIn;
  if (key == "-") return Key::kZoomOut;
  if (key == "\x1b[6~" || key == " ") return Key::kNextPage;
  if (key == "\x1b[5~") return Key::kPreviousPage;
  // Arrow keys have two forms, ESC [ and ESC O, depending on the terminal's cursor-key mode; both
  // are accepted.
  if (key == "\x1b[A" || key == "\x1bOA") return Key::kUp;
  if (key == "\x1b[B" || key == "\x1bOB") return Key::kDown;
  if (key == "\x1b[C" || key == "\x1bOC") return Key::kRight;
  if (key == "\x1b[D" || key == "\x1bOD") return Key::kLeft;
  return Key::kNone;
}

// The page counts from 0 here, while --page and the status line count from 1. The port's top and
// left are fractions of the page.
struct ViewState {
  int page = 0;
  ViewPort port;
};

// What a key does; false when it ends the view.
bool Apply(Key key, ViewState& view, int pages) {
  ViewPort& p = view.port;
  // At zoom 2 half the page shows, so a step is 0.125 of the page.
  const double step = 0.25 / p.zoom;  // a quarter of what shows
  switch (key) {
    case Key::kQuit: return false;
    // Changing page returns to the top but keeps the zoom and the left edge. The clamp relies on
    // pages being at least 1.
    case Key::kNextPage: view.page = std::min(view.page + 1, pages - 1); p.top = 0; break;
    case Key::kPreviousPage: view.page = std::max(view.page - 1, 0); p.top = 0; break;
    case Key::kZoomIn: p.zoom = std::min(p.zoom * 2, kMostZoom); break;
    case Key::kZoomOut: p.zoom = std::max(p.zoom / 2, 1.0); break;
    case Key::kUp: p.top = std::max(0.0, p.top - step); break;
    // The window covers 1/zoom of the page, so its top may go no lower than 1 - 1/zoom: 0.75 at
    // zoom 4, and 0 at zoom 1.
    case Key::kDown: p.top = std::min(1.0 - 1.0 / p.zoom, p.top + step); break;
    case Key::kLeft: p.left = std::max(0.0, p.left - step); break;
    case Key::kRight: p.left = std::min(1.0 - 1.0 / p.zoom, p.left + step); break;
    case Key::kNone: break;
  }
  // The exact comparison works because zooming out is clamped to 1.0 itself. The whole page shows
  // then, so no offset may remain.
  if (p.zoom == 1) p.left = p.top = 0;
  return true;
}

void Draw(const FaxPages& fax, const std::string& name, const ViewState& view, ViewMode mode) {
  const auto [columns, rows] = TerminalSize();
  // The terminal's size goes into a copy, so the view state holds only what the keys change and
  // each drawing measures afresh.
  ViewPort port = view.port;
  port.columns = columns;
  port.rows = rows - 1;
  const std::size_t page = static_cast<std::size_t>(view.page);
  // The frame is gathered in one string and written in one go, after moving home and clearing the
  // screen.
  std::string screen = "\x1b[H\x1b[2J";
  screen += DrawPage(fax.document.pages[page], fax.document.verticalDpi[page], port, mode);
  screen += "\x1b[" + std::to_string(rows) + ";1H\x1b[7m";
  std::string status = " " + name + "  page " + std::to_string(view.page + 1) + "/" +
                       std::to_string(fax.document.pages.size()) + "  zoom " + std::to_string(static_cast<int>(view.port.zoom)) +
                       "x  PgDn/PgUp pages  +/- zoom  arrows move  q quit ";
  // Padded or cut to the terminal's width, so the reversed bar fills its row and does not wrap
  // onto another.
  status.resize(static_cast<std::size_t>(columns), ' ');
  screen += status + "\x1b[0m";
  std::fwrite(screen.data(), 1, screen.size(), stdout);
  std::fflush(stdout);
}

struct ViewWords {
  std::string file;
  int page = 1;
  // Left empty without --mode; RunView then asks DetectViewMode.
  std::optional<ViewMode> mode;
  std::string error;
};

ViewWords ParseView(const CommandWords& read) {
  ViewWords words;
  words.page = static_cast<int>(read.Number("--page", 1));
  if (read.Has("--mode")) {
    const std::string value = read.Text("--mode");
    if (value == "symbols") words.mode = ViewMode::kSymbols;
    else if (value == "sixel") words.mode = ViewMode::kSixels;
    else if (value == "kitty") words.mode = ViewMode::kKitty;
    else words.error = "--mode takes symbols, sixel or kitty";
  }
  // A later check replaces an earlier message, so a bad --mode without a file reports the missing
  // file. The file is set only when no error remains.
  if (read.operands.size() > 1) words.error = "one FILE only: " + read.operands[1];
  if (read.operands.empty()) words.error = "no FILE to show";
  if (words.error.empty()) words.file = read.operands[0];
  return words;
}

}  // namespace

int RunView(const CommandCall& call) {
  const ViewWords words = ParseView(call.words);
  if (!words.error.empty()) return UsageError(*FindCommand(call.name), call.err, words.error);
  const FaxPages fax = LoadFaxPages(words.file);
  if (!fax.error.empty()) {
    call.err << "rixo view: " << fax.error << "\n";
    return kExitNotAFaxPage;
  }
  const int pages = static_cast<int>(fax.document.pages.size());
  if (words.page > pages) {
    call.err << "rixo view: " << words.file << " has " << pages << (pages == 1 ? " page" : " pages") << ", not "
             << words.page << "\n";
    return kExitNotAFaxPage;
  }
  const ViewMode mode = words.mode.value_or(DetectViewMode());
  ViewState view;
  view.page = words.page - 1;
  const std::string name = std::filesystem::path(words.file).filename().string();
  // Created after the checks above, so their messages land on the normal screen. Leaving the
  // function restores the terminal.
  RawTerminal terminal;
  // Zero by zero never equals what TerminalSize returns, so the first pass always draws.
  std::pair<int, int> drawnAt{};
  // Starting with kNone draws the page before any key is awaited. After that a key leads to a
  // redraw, while a 250 ms wait without one redraws only if the terminal was resized.
  for (Key key = Key::kNone;; key = ReadKey(250)) {
    if (!Apply(key, view, pages)) break;
    if (key == Key::kNone && drawnAt == TerminalSize()) continue;
    drawnAt = TerminalSize();
    Draw(fax, name, view, mode);
  }
  return kCommandOk;
}

}  // namespace rixo
