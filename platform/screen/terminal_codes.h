#pragma once
// What a terminal understands, as the terminal writer asks for it: each
// sequence made with its numbers (rows and columns 0-based), or empty when
// the terminal has no such thing. The real terminal's come from terminfo.
// A scroll region stays set until it is set again; setting it moves the
// cursor.
#include <string>

namespace screen {

enum class Code {
  MoveTo,        // row, column
  Column,        // column, in the cursor's row
  Row,           // row, in the cursor's column
  Right,         // by n
  Left,          // by n
  Up,            // by n
  Down,          // by n
  InsertCells,   // n blanks at the cursor, the rest of the row pushed right
  DeleteCells,   // n cells at the cursor, the rest of the row pulled left
  EraseCells,    // n cells from the cursor blanked, the cursor staying
  ScrollRegion,  // top row, bottom row
  ScrollUp,      // the region by n rows
  ScrollDown,    // the region by n rows
  Index,         // down a row, the region scrolled up at its bottom
  ReverseIndex,  // up a row, the region scrolled down at its top
  Foreground,    // terminal colour
  Background,    // terminal colour
  Reset,         // every attribute off, the terminal's own colours
  Bold,
  Reverse,
  Clear,         // the whole terminal blanked, the cursor home
  HideCursor,
  ShowCursor,
  BlockCursor,
  Backspace,     // one column left
  Return,        // to the row's first column
  SaveCursor,    // the cursor's place kept (on some terminals its attributes too)
  RestoreCursor, // ... and gone back to
  kCount
};

struct TerminalTraits {
  int colours = 0;               // 0: none; 8 or more
  bool backColourErase = false;  // blanks take the background they are made in
  bool autoMargin = true;        // writing the last column wraps
  bool newlineGlitch = false;    // ... only with the next character
  bool newlineReturns = false;   // a line feed goes to the first column too
};

class TerminalCodes {
 public:
  virtual ~TerminalCodes() = default;
  virtual std::string Make(Code code, int a = 0, int b = 0) const = 0;
  virtual const TerminalTraits& Traits() const = 0;
};

}  // namespace screen
