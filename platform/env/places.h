#pragma once
// Places on the screen and in a window's text area: columns and rows, both
// 1-based, each a kind of its own so that a row is never handed where a
// column belongs; the screen rectangle of a window and the size of its text
// area.
#include <compare>
#include <cstdint>

namespace env {

// A 1-based column or row. Made from a number without ceremony (a literal
// reads as what the parameter names it), but never from the other kind.
template <typename Tag>
class Place {
 public:
  constexpr Place(int value = 1) : value_(value) {}  // NOLINT: implicit on purpose
  constexpr int Value() const { return value_; }
  constexpr auto operator<=>(const Place&) const = default;

 private:
  int value_;
};

using Column = Place<struct ColumnTag>;
using Row = Place<struct RowTag>;

// A window's place on the screen: 1-based, both ends included. For a framed
// window it holds the frame (README.md tells where the frame goes when the
// rectangle is too small for one).
struct Rect {
  Column left;
  Row top;
  Column right;
  Row bottom;

  constexpr bool operator==(const Rect&) const = default;
};

// The size of a window's text area (its cell buffer), as the window record
// keeps it: a byte of columns and a 16-bit count of rows.
struct TextArea {
  std::uint8_t columns = 0;
  std::uint16_t rows = 0;

  constexpr bool operator==(const TextArea&) const = default;
};

}  // namespace env
