// A small program over the terminal front end for the tmux tests: it draws
// a frame, names each key it gets, rings on 'b', ends on 'q' and dies of a
// signal on 'k' (to show that the terminal is given back even then).
#include <csignal>
#include <string>

#include "platform/screen/key_names.h"
#include "platform/screen/terminal.h"

int main() {
  screen::TerminalFrontEnd term;
  screen::CellScreen shown;
  shown.Fill(screen::Cell{0xB0, 0x17});
  shown.Put(0, 0, "\xC9\xCD probe \x84\x81\xCD\xBB", 0x1F);
  shown.Put(24, 0, "last row", 0x4E);
  std::string named;
  for (;;) {
    shown.Put(2, 0, "keys:" + named + std::string(60, ' '), 0x70);
    shown.cursor.row = 2;
    shown.cursor.column = static_cast<int>(5 + named.size());
    term.Present(shown);
    term.WaitForInput(std::chrono::milliseconds(50));
    while (std::optional<pc::KeyText> key = term.TakeKey()) {
      if (*key == pc::CharKey('q')) return 0;
      if (*key == pc::CharKey('k')) std::raise(SIGSEGV);
      if (*key == pc::CharKey('b')) term.Bell();
      named += " " + screen::KeyName(*key);
    }
  }
}
