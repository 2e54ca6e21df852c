#pragma once
// Fax page coding straight from packed rows: T.4 one- and two-dimensional
// coding and T.6, as the data of one TIFF strip. Each row is coded from its
// colour changes, found a machine word at a time, so blank stretches of a
// page cost next to nothing.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cas/pcx.h"

namespace cas {

enum class FaxCoding {
  kT4OneD,  // modified Huffman, an EOL before every row
  kT4TwoD,  // modified READ: at least every kT4RowsPerOneD-th row one-dimensional, the rest against the row above
  kT6,      // modified modified READ: every row against the row above, no EOLs
};

// At fine resolution T.4 allows a one-dimensional row no less often than every fourth.
inline constexpr int kT4RowsPerOneD = 4;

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
