// Drawing on the terminal: cells in the PC's sixteen colours, the cursor.
#include <curses.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <map>

#include "platform/screen/terminal_parts.h"

namespace curses_io {

namespace {

// PC colour numbers (blue 1, red 4) as the terminal numbers them (red 1, blue 4).
constexpr short kToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

struct Terminal {
  SCREEN* term = nullptr;
  bool colours = false;
  bool bright = false;  // sixteen colours to draw with
  std::map<int, short> pairs;
  short nextPair = 1;
};

Terminal& The() {
  static Terminal terminal;
  return terminal;
}

void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

short Colour(int pc, bool bright) { return static_cast<short>(kToCurses[pc & 7] + ((pc & 8) && bright ? 8 : 0)); }

short PairFor(std::uint8_t attribute) {
  Terminal& t = The();
  const int fg = t.bright ? attribute & 0x0F : attribute & 0x07;
  const int bg = t.bright ? (attribute >> 4) & 0x0F : (attribute >> 4) & 0x07;
  const int wanted = bg * 16 + fg;
  if (auto it = t.pairs.find(wanted); it != t.pairs.end()) return it->second;
  if (t.nextPair >= COLOR_PAIRS) return 0;
  init_pair(t.nextPair, Colour(fg, t.bright), Colour(bg, t.bright));
  t.pairs.emplace(wanted, t.nextPair);
  return t.nextPair++;
}

}  // namespace

bool Open() {
  Terminal& t = The();
  UseUtf8Characters();
  t.term = newterm(nullptr, stdout, stdin);
  if (!t.term) return false;
  GuardTerminal();
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(25);
  t.colours = has_colors();
  if (t.colours) {
    start_color();
    // Every cell is drawn in a pair of its own, so the terminal's default
    // colours stand for nothing; with them as pair 0, the reset that ends
    // each update is the short one.
    use_default_colors();
    t.bright = COLORS >= 16;
  }
  t.pairs.clear();
  t.nextPair = 1;
  return true;
}

void Close() {
  Terminal& t = The();
  ReleaseTerminal();
  if (t.term) delscreen(t.term);
  t.term = nullptr;
}

int Lines() { return LINES; }
int Columns() { return COLS; }
void Erase() { erase(); }
void Refresh() { refresh(); }

void Beep() {
  beep();
  refresh();
}

void PutCell(int row, int column, char32_t character, std::uint8_t attribute) {
  const Terminal& t = The();
  const short pair = t.colours ? PairFor(attribute) : 0;
  attr_t a = A_NORMAL;
  // Without sixteen colours a bright foreground is drawn bold; without
  // colours a light background is drawn reversed.
  if (!t.bright && (attribute & 0x08)) a |= A_BOLD;
  if (!t.colours && (attribute & 0x70) != 0 && (attribute & 0x07) == 0) a |= A_REVERSE;
  wchar_t text[2] = {static_cast<wchar_t>(character), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, a, pair, nullptr);
  mvadd_wch(row, column, &cell);
}

void PutText(int row, int column, std::string_view text) {
  mvaddnstr(row, column, text.data(), static_cast<int>(text.size()));
}

void ShowCursor(bool visible, std::uint16_t shape, int row, int column) {
  if (!visible || (shape & 0x2000) != 0) {
    curs_set(0);
    return;
  }
  // A cursor that starts at the cell's top scan lines is the block one.
  const int start = (shape >> 8) & 0x1F;
  curs_set(start <= 2 ? 2 : 1);
  move(row, column);
}

}  // namespace curses_io
