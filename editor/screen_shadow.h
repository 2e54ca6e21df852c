#pragma once
// A copy of every character cell the editor has sent to its window, so that
// a row is sent again only when its new content differs.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

inline constexpr std::uint8_t kNormalAttribute = 7;

class ScreenShadow {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Character 0 in every cell, so that the first drawing sends every row.
  void Reset(int rows, int columns);
  // Stores text (columns characters) into row r, 1-based; true when a cell
  // changed. The attribute only takes part in the comparison.
  bool PutRow(std::string_view text, int r, std::uint8_t attribute);
  // The characters of row r, as they are sent to the window.
  std::string RowText(int r) const;
  int Columns() const { return columns_; }

 private:
  struct Cell {
    std::uint8_t character = 0;
    std::uint8_t attribute = kNormalAttribute;
  };
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int columns_ = kColumns;
};

}  // namespace editor
