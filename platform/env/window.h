#pragma once
// One window as the windows module keeps it: where it shows, what part of
// its text area it shows, its frame texts, cursor and highlight.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/env/places.h"
#include "platform/env/window_record.h"
#include "platform/pc/machine.h"

namespace env {

// Style bits of DefineWindow.
inline constexpr std::uint8_t kFramedStyle = 0x10;
inline constexpr std::uint8_t kInputStyle = 0x20;

// 1-based screen columns and rows, both ends included.
struct ScreenRect {
  int left = 1, top = 1, right = 1, bottom = 1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool operator==(const ScreenRect&) const = default;
};

// A part of the text area drawn in another colour (the highlight bar, the
// field being edited); 1-based text-area columns and rows.
struct Overlay {
  int column = 1, row = 1, width = 0, height = 1;
  std::uint8_t attribute = 0;
  bool operator==(const Overlay&) const = default;
};

class Window {
 public:
  WindowRecord* record = nullptr;  // nullptr for the environment's own boxes
  WindowHandle handleCopy = nullptr;
  std::uint8_t style = 0;
  std::uint8_t option = 0;
  pc::FarPtr cellBuffer = 0;
  int columns = 0;
  int rows = 0;
  ScreenRect inside;  // where the text area shows; the frame lies around it
  bool box = false;   // a one- or two-row question box, its frame around the rectangle
  std::string title;
  std::string footer;
  bool open = false;
  bool active = false;
  int cursorColumn = 1, cursorRow = 1;  // in the text area
  bool cursorHidden = false;
  bool editing = false;  // EditField runs in it
  int originColumn = 1, originRow = 1;  // the text-area cell in the inside's top-left corner
  std::optional<Overlay> overlay;
  std::uint16_t ownerPsp = 0;
  pc::ProgramContext* owner = nullptr;
  std::vector<std::uint8_t> ownCells;  // the text area of the environment's own boxes

  bool operator==(const Window&) const = default;

  bool Framed() const { return (style & kFramedStyle) != 0; }
  bool TakesInput() const { return (style & kInputStyle) != 0; }
  // A question or message box: its rows inside a frame around them, or one
  // row of text (the error box). It asks over every other window.
  bool Asks() const { return box || rows == 1; }
  int ViewWidth() const { return inside.Width(); }
  int ViewHeight() const { return inside.Height(); }

  // Places the window on the screen from the rectangle its maker gave
  // (README.md tells how).
  void Place(const Rect& rect);
  // Moves the view the least that brings the region into it (its start
  // first when it is larger than the view).
  void ShowRegion(int column, int row, int width, int height);
  void ShowCursor() { ShowRegion(cursorColumn, cursorRow, 1, 1); }
  // The cursor's screen position, if the view shows it (0-based).
  std::optional<std::pair<int, int>> CursorOnScreen() const;
};

}  // namespace env
