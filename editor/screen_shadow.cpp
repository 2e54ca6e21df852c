/*
 * Compares each new row of text with the cells stored for it and keeps the new content; Reset sets
 * the width that PutRow and RowText then use.
 */
#include "editor/screen_shadow.h"

#include <algorithm>

namespace editor {

void ScreenShadow::Reset(int rows, int columns) {
  columns_ = std::clamp(columns, 1, kColumns);
  // Only the width is remembered; the row count merely limits this clearing.
  rows = std::clamp(rows, 1, kRows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns_; ++c) cells_[r][c] = Cell{0, kNormalAttribute};
  }
}

bool ScreenShadow::PutRow(std::string_view text, int r, std::uint8_t attribute) {
  auto& row = cells_[static_cast<std::size_t>(r - 1)];
  bool changed = false;
  for (int i = 0; i < columns_; ++i) {
    // A short text counts as padded with blanks, so the tail of a longer earlier row is
    // overwritten too.
    const auto character = static_cast<std::uint8_t>(static_cast<std::size_t>(i) < text.size() ? text[i] : ' ');
    Cell& cell = row[static_cast<std::size_t>(i)];
    if (cell.character == character && cell.attribute == attribute) continue;
    cell = Cell{character, attribute};
    changed = true;
  }
  return changed;
}

std::string ScreenShadow::RowText(int r) const {
  const auto& row = cells_[static_cast<std::size_t>(r - 1)];
  std::string text(static_cast<std::size_t>(columns_), ' ');
  for (int i = 0; i < columns_; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(row[static_cast<std::size_t>(i)].character);
  return text;
}

}  // namespace editor
