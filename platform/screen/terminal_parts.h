#pragma once
// The terminal front end's contact with ncurses. The curses headers declare
// a global `struct screen`, which cannot live beside namespace screen, so
// the files that include them see only this plain interface.
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/pc/counted_string.h"

namespace curses_io {

// Takes over the terminal; false when it cannot be used.
bool Open();
void Close();

// Restores the terminal (endwin) when the process dies of a signal or exits
// without Close, then lets the signal go on.
void GuardTerminal();
void ReleaseTerminal();

int Lines();
int Columns();
void Erase();
void PutCell(int row, int column, char32_t character, std::uint8_t attribute);
void PutText(int row, int column, std::string_view text);
// Shape as INT 10h keeps it.
void ShowCursor(bool visible, std::uint16_t shape, int row, int column);
void Refresh();
void Beep();

struct KeyDecoders {
  std::optional<std::uint8_t> (*toCp437)(char32_t);
  // An escape sequence the terminal description does not name, from its ESC.
  std::optional<pc::KeyText> (*escape)(std::string_view);
};
// Reads for at most waitMs milliseconds (0: only what is there) and appends
// the key texts. True when the terminal was resized meanwhile.
bool ReadKeys(int waitMs, std::deque<pc::KeyText>& keys, const KeyDecoders& decoders);

}  // namespace curses_io
