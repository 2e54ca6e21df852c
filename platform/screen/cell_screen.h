#pragma once
// The text screen as the PC had it: rows x columns cells, each a character
// byte in code page 437 and an attribute byte (background in the high
// nibble, foreground in the low one), and a hardware cursor.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Cursor {
  int row = 0;     // 0-based
  int column = 0;  // 0-based
  bool visible = true;
  std::uint16_t shape = 0x0607;  // as INT 10h keeps it; bit 13 hides it
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Rows of the screen, 0-based, both ends included; none when top > bottom.
struct RowSpan {
  int top = 0;
  int bottom = -1;
  bool Empty() const { return top > bottom; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

class CellScreen {
 public:
  explicit CellScreen(int rows = kRows, int columns = kColumns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  bool Contains(int row, int column) const { return row >= 0 && row < rows_ && column >= 0 && column < columns_; }

  // 0-based; outside the screen is a programming error.
  Cell& At(int row, int column) { return cells_[Index(row, column)]; }
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  std::span<const Cell> Row(int row) const;

  void Fill(Cell cell);
  // Writes text from (row, column) on, cut at the screen's edge.
  void Put(int row, int column, std::string_view text, std::uint8_t attribute);

  // One row's characters, CP437 bytes.
  std::string RowText(int row) const;

  Cursor cursor;
  // Where the window in use shows its text across the whole width with
  // nothing over it: the rows its scrolling moves. A hint for the drawing.
  RowSpan scrolling;

  friend bool operator==(const CellScreen&, const CellScreen&) = default;

 private:
  std::size_t Index(int row, int column) const { return static_cast<std::size_t>(row * columns_ + column); }

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
};

}  // namespace screen
