// The terminal's side of drawing: ncurses takes the terminal over and gives
// it back, terminfo says what the terminal understands, and the bytes the
// terminal writer makes go to it as they are.
#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/screen/terminal_parts.h"

namespace curses_io {

namespace {

SCREEN* term = nullptr;

void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::string* collecting = nullptr;

int Collect(int c) {
  collecting->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

bool Open() {
  UseUtf8Characters();
  CatchStops();
  term = newterm(nullptr, stdout, stdin);
  if (!term) return false;
  GuardTerminal();
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(25);
  // The screen is drawn by its own writer: a refresh ncurses does while it
  // reads keys must not move the cursor.
  leaveok(stdscr, TRUE);
  refresh();
  return true;
}

void Close() {
  ReleaseTerminal();
  if (term) delscreen(term);
  term = nullptr;
}

int Lines() { return LINES; }
int Columns() { return COLS; }
void Refresh() { refresh(); }

std::string Capability(const char* name) {
  const char* code = tigetstr(name);
  return code == nullptr || code == reinterpret_cast<char*>(-1) ? "" : code;
}

std::string Fill(const std::string& capability, int params, int a, int b) {
  const char* code = params > 0 ? tiparm(capability.c_str(), a, b) : capability.c_str();
  if (code == nullptr) return "";
  std::string out;
  collecting = &out;
  tputs(code, 1, Collect);
  collecting = nullptr;
  return out;
}

int Number(const char* name) { return tigetnum(name); }
bool Flag(const char* name) { return tigetflag(name) > 0; }

bool NewlineReturns() {
  termios modes{};
  return tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
}

void Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Beep() { beep(); }

}  // namespace curses_io
