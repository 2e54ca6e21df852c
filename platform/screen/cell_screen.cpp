/*
 * Stores the screen row after row in one vector; Put cuts text at the edges, while Row expects a
 * valid row.
 */
#include "platform/screen/cell_screen.h"

#include <algorithm>

namespace screen {

CellScreen::CellScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

// A view of the live cells, not a copy; it must not outlive the screen.
std::span<const Cell> CellScreen::Row(int row) const {
  return std::span<const Cell>(cells_).subspan(Index(row, 0), static_cast<std::size_t>(columns_));
}

void CellScreen::Fill(Cell cell) { std::fill(cells_.begin(), cells_.end(), cell); }

void CellScreen::Put(int row, int column, std::string_view text, std::uint8_t attribute) {
  if (row < 0 || row >= rows_) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    // Characters left of the screen are skipped: "abc" at column -1 shows "bc" from column 0.
    if (c < 0) continue;
    if (c >= columns_) break;
    At(row, c) = Cell{static_cast<std::uint8_t>(text[i]), attribute};
  }
}

std::string CellScreen::RowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (const Cell& cell : Row(row)) text.push_back(static_cast<char>(cell.character));
  return text;
}

}  // namespace screen
