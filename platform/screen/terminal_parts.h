#pragma once
// The terminal front end's contact with ncurses. The curses headers declare
// a global `struct screen`, which cannot live beside namespace screen, so
// the files that include them see only this plain interface.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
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
// Ctrl-Z: before ncurses opens, so that the stop is ours, not its own.
void CatchStops();
// A stop that was asked for: the terminal given back as it was found, the
// process stopped, and at "fg" the terminal taken again, cleared. True when
// that happened: the screen is to be drawn anew.
bool StopIfAsked();
// The process went on after a stop from outside: true once, and the
// program's terminal modes are set again.
bool TakeContinued();

int Lines();
int Columns();
// Lets ncurses do the clearing it has pending (after a resize), so that
// what is written after it stays.
void Refresh();
// The terminfo capability as the entry holds it; empty when the terminal
// has none.
std::string Capability(const char* name);
// A capability's sequence with its numbers put in (params of them) and its
// padding done.
std::string Fill(const std::string& capability, int params = 0, int a = 0, int b = 0);
int Number(const char* name);  // -1 when absent
bool Flag(const char* name);
// The terminal's line discipline sends a line feed as carriage return and line feed.
bool NewlineReturns();
// Straight to the terminal, all of it.
void Write(std::string_view bytes);
// What the terminal is given before ncurses lets it go, on every way out.
void SetReleaseBytes(std::string bytes);
void Beep();

struct KeyDecoders {
  std::optional<std::uint8_t> (*toCp437)(char32_t);
  // An escape sequence the terminal description does not name, from its ESC.
  std::optional<pc::KeyText> (*escape)(std::string_view);
};
// Reads for at most waitMs milliseconds (0: only what is there) and appends
// the key texts. True when the screen is to be drawn anew: the terminal was
// resized, Ctrl-L was pressed (it is no key of the programs'), or the
// process was stopped and has gone on.
bool ReadKeys(int waitMs, std::deque<pc::KeyText>& keys, const KeyDecoders& decoders);

}  // namespace curses_io
