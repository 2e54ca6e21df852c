#pragma once
// Fax page coding straight from packed rows: T.4 one- and two-dimensional
// coding and T.6, as the data of one TIFF strip. Each row is coded from its
// colour changes, found a machine word at a time, so blank stretches of a
// page cost next to nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/cas/pages/pcx.h"

namespace cas {

enum class FaxCoding {
  kT4OneD,  // modified Huffman, an EOL before every row
  kT4TwoD,  // modified READ: at least every kT4RowsPerOneD-th row one-dimensional, the rest against the row above
  kT6,      // modified modified READ: every row against the row above, no EOLs
};

// At fine resolution T.4 allows a one-dimensional row no less often than every fourth.
inline constexpr int kT4RowsPerOneD = 4;

// A small shape (a letter) with each of its rows coded once on its own:
// against the row above in two dimensions and in one. A page set from such
// shapes side by side is then coded a shape at a time, not a change at a
// time, wherever the shapes keep far enough apart for their codes to be
// what the row's coding would put down.
class ShapeCode {
 public:
  ShapeCode() = default;
  // Row r's changes from the shape's left edge, as PageChanges::Find has
  // them: edges[edgeStart[r]] up to edges[edgeStart[r + 1]].
  ShapeCode(std::span<const std::uint16_t> edges, std::span<const std::uint16_t> edgeStart);

  struct Bits {
    std::uint64_t bits;  // the last bit lowest
    std::uint8_t length;
  };
  static constexpr int kNone = -30000;
  // Row r (r up to the shape's rows: the white row below it) coded against
  // row r - 1 (white above the first), from one way of coming into it.
  struct Entry {
    std::uint32_t from = 0, to = 0;  // its codes
    // A horizontal mode that had no reference change to its right: the
    // rightmost such a1, which a neighbour's reference change within three
    // pixels would have made vertical; else kNone.
    std::int16_t lonelyA1 = kNone;
    std::int16_t lastA0 = kNone;  // where it leaves a0; kNone when it codes nothing
    // It ends in a horizontal mode whose second run ends at the next
    // change right of the shape: that mode's a1; else kNone.
    std::int16_t openA1 = kNone;
  };
  struct Row {
    Entry fresh;    // come into from the left, in white
    Entry carried;  // come into at its first change, in black: a horizontal mode from the left ends there
    // Coming in fresh, the first mode is horizontal from left of the shape
    // (its first run is the neighbours' to know): where that run ends; else kNone.
    std::int16_t leadA1 = kNone;
    std::int16_t first = kNone, last = kNone;  // its first and last change, when not white
    std::uint32_t oneD = 0, oneDEnd = 0;       // the runs from its first change to its last, in one dimension
    std::int32_t oneDBits = 0;
  };
  int Rows() const { return static_cast<int>(rows_.size()) - 1; }
  const Row& At(int r) const { return rows_[static_cast<std::size_t>(r)]; }
  const Bits* Codes() const { return codes_.data(); }
  int Lowest() const { return lowest_; }    // of all its changes
  int Highest() const { return highest_; }
  // What coding any of its rows looks at: its changes, and up to three
  // pixels right of a horizontal mode's a1 that had no reference change.
  int Reach() const { return reach_; }

 private:
  std::vector<Row> rows_;
  std::vector<Bits> codes_;
  int lowest_ = 0, highest_ = 0, reach_ = 0;
};

// A shape set on a band of a page's rows: its left edge at left, its first
// row at the band's row top. What the coding looks up of the shape for
// each of its rows is held here, a look-up nearer.
struct ShapePlace {
  ShapePlace(int left, int top, const ShapeCode& shape)
      : left(left), top(top), rows(shape.Rows()), lowest(left + shape.Lowest()), highest(left + shape.Highest()),
        reach(left + shape.Reach()), row0(&shape.At(0)), codes(shape.Codes()) {}
  int left, top, rows;
  int lowest, highest, reach;  // on the page
  const ShapeCode::Row* row0;
  const ShapeCode::Bits* codes;
};

// A row of a page set from shapes: row row of a band, whose shapes stand
// left to right, the row above being the band's row above (white above
// the band). Not known where the row is not made so.
struct ShapedRow {
  std::span<const ShapePlace> shapes;
  int row = 0;
  bool known = false;
};

// A page as what the coding works from: where the colour changes in each
// row. A drawn page finds them in its bits; a page of text can know them
// from its glyphs without being drawn.
class PageChanges {
 public:
  virtual ~PageChanges() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The positions in row y where the colour changes, left to right,
  // starting from white (the first is where the first black run begins),
  // into out, which has room for Width() + 1; their count.
  virtual int Find(int y, int* out) const = 0;
  // Row y as the rows of shapes, where the page is set from shapes; rows
  // not known so are coded from their changes.
  virtual ShapedRow Shapes(int /*y*/) const { return {}; }
};

// A drawn page's changes, of a page kept elsewhere or (made from a
// temporary) kept here.
class BitmapChanges : public PageChanges {
 public:
  explicit BitmapChanges(const Bitmap& page) : page_(&page) {}
  explicit BitmapChanges(Bitmap&& page) : owned_(std::move(page)), page_(&*owned_) {}
  BitmapChanges(const BitmapChanges&) = delete;
  BitmapChanges& operator=(const BitmapChanges&) = delete;
  int Width() const override { return page_->Width(); }
  int Height() const override { return page_->Height(); }
  int Find(int y, int* out) const override;

 private:
  std::optional<Bitmap> owned_;
  const Bitmap* page_;
};

// The page's rows coded, ending in RTC (T.4) or EOFB (T.6). The first pixel
// of a row is the top bit of the first byte, as TIFF's fill order 1 has it.
std::vector<std::uint8_t> EncodeFaxPage(const PageChanges& page, FaxCoding coding);
inline std::vector<std::uint8_t> EncodeFaxPage(const Bitmap& page, FaxCoding coding) {
  return EncodeFaxPage(BitmapChanges(page), coding);
}

// Row y's changes, as PageChanges::Find has them.
void RowChanges(const Bitmap& page, int y, std::vector<int>& changes);

}  // namespace cas
