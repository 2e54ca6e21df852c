// What the programs write into a window's text area.
#include <algorithm>

#include "platform/env/attributes.h"
#include "platform/env/windows_module.h"

namespace env {

std::uint8_t WindowsModule::TextAttribute(const Window& w) {
  return w.TakesInput() ? colour::kText : colour::kStatusText;
}

// Text from (column, row) on, cut at the text area's right edge.
void WindowsModule::PutText(Window& w, int column, int row, std::string_view text, std::uint8_t attribute) {
  std::uint8_t* cells = Cells(w);
  // A start left of or above the area drops the whole text; only the right side is cut.
  if (!cells || row < 1 || row > w.rows || column < 1) return;
  const std::size_t limit = CellCount(w);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c > w.columns) break;
    // Cells lie row by row, two bytes each: with 80 columns, column 3 of row 2 is cell 82, at
    // bytes 164 and 165.
    const std::size_t at = static_cast<std::size_t>(row - 1) * w.columns + static_cast<std::size_t>(c - 1);
    // The limit can be lower than columns times rows, so a valid row may still lie past the usable
    // buffer.
    if (at >= limit) break;
    cells[at * 2] = static_cast<std::uint8_t>(text[i]);
    cells[at * 2 + 1] = attribute;
  }
}

void WindowsModule::WriteAt(WindowHandle handle, Column column, Row row, std::string_view text) {
  if (Window* w = Lookup(handle)) PutText(*w, column.Value(), row.Value(), text, TextAttribute(*w));
}

void WindowsModule::GotoAt(WindowHandle handle, Column column, Row row) {
  Window* w = Lookup(handle);
  if (!w) return;
  // A place outside the text area is taken to its nearest cell.
  w->cursorColumn = std::clamp(column.Value(), 1, std::max(w->columns, 1));
  // The inner max keeps the upper bound at 1 or more; std::clamp is undefined when the upper bound
  // is below the lower.
  w->cursorRow = std::clamp(row.Value(), 1, std::max(w->rows, 1));
  // The view follows only after both cursor fields are set, since ShowCursor reads them.
  w->ShowCursor();
}

void WindowsModule::ClearWindow(WindowHandle handle) {
  Window* w = Lookup(handle);
  if (!w) return;
  if (std::uint8_t* cells = Cells(*w)) {
    const std::uint8_t attribute = TextAttribute(*w);
    for (std::size_t i = 0; i < CellCount(*w); ++i) {
      cells[i * 2] = ' ';
      cells[i * 2 + 1] = attribute;
    }
  }
  // Cursor and view go back to the first cell even when the text area can't be reached.
  w->cursorColumn = w->cursorRow = 1;
  w->originColumn = w->originRow = 1;
}

void WindowsModule::SetWindowTitle(WindowHandle handle, std::string_view title) {
  if (Window* w = Lookup(handle)) w->title = std::string(title);
}

void WindowsModule::SetWindowFooter(WindowHandle handle, std::string_view footer) {
  if (Window* w = Lookup(handle)) w->footer = std::string(footer);
}

}  // namespace env
