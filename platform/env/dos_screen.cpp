/*
 * Keeps a screen of cells that output changes byte by byte, and turns keystrokes into the bytes a
 * DOS program reads. Write updates the cells even while the DOS screen is not shown, but presents
 * only when it is, once after the whole string.
 */
#include "platform/env/dos_screen.h"

#include <algorithm>

#include "platform/env/attributes.h"
#include "platform/env/display.h"
#include "platform/env/keyboard_module.h"

namespace env {

DosScreen::DosScreen(Display& display, KeyboardModule& keyboard) : display_(display), keyboard_(keyboard) {
  screen_.Fill(screen::Cell{' ', colour::kDosText});
}

void DosScreen::NewLine() {
  screen::Cursor& c = screen_.cursor;
  if (c.row + 1 < screen_.Rows()) {
    ++c.row;
    return;
  }
  // On the last row the cursor stays and the text moves up, copied from the top down so that no
  // row is overwritten before it is copied.
  for (int row = 1; row < screen_.Rows(); ++row) {
    for (int column = 0; column < screen_.Columns(); ++column) screen_.At(row - 1, column) = screen_.At(row, column);
  }
  for (int column = 0; column < screen_.Columns(); ++column) {
    screen_.At(screen_.Rows() - 1, column) = screen::Cell{' ', colour::kDosText};
  }
}

void DosScreen::Put(char c) {
  screen::Cursor& cursor = screen_.cursor;
  switch (c) {
    case '\r':
      cursor.column = 0;
      return;
    case '\n':
      NewLine();
      return;
    case '\b':
      cursor.column = std::max(0, cursor.column - 1);
      return;
    case '\a':
      display_.FrontEnd().Bell();
      return;
    case '\t':
      // Puts at least one blank, so column 8 goes on to 16; near the right edge the wrap to column
      // 0 ends the loop.
      do Put(' ');
      while (cursor.column % 8 != 0);
      return;
    default:
      break;
  }
  screen_.At(cursor.row, cursor.column) = screen::Cell{static_cast<std::uint8_t>(c), colour::kDosText};
  if (++cursor.column == screen_.Columns()) {
    cursor.column = 0;
    NewLine();
  }
}

void DosScreen::Write(std::string_view bytes) {
  for (char c : bytes) Put(c);
  if (display_.DosShown()) display_.Present();
}

int DosScreen::ReadChar() {
  if (pendingScan_) {
    const int scan = *pendingScan_;
    pendingScan_.reset();
    return scan;
  }
  pc::KeyText key;
  try {
    keyboard_.ReadKeyText(key);
  } catch (const screen::KeysExhausted&) {
    return -1;
  }
  const auto first = static_cast<unsigned char>(key.At(1));
  const auto second = static_cast<unsigned char>(key.At(2));
  if (first == pc::kExtended && second != 0) {
    // Held for the next call, which returns it without reading the keyboard.
    pendingScan_ = second;
    return 0;
  }
  return first;
}

}  // namespace env
