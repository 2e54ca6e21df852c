#pragma once
// Bilevel fax pages as PCX files: the scanner's page and received pages are
// made here; documents sent as PCX are checked here.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/pc/le.h"

namespace cas {

inline constexpr int kFaxWidth = 1728;        // pixels across a fax page
inline constexpr int kNormalRows = 1143;      // 3.85 lines/mm over A4
inline constexpr int kFineRows = 2286;        // 7.7 lines/mm

struct PcxHeader {
  std::uint8_t manufacturer;    // 0Ah
  std::uint8_t version;         // 5
  std::uint8_t encoding;        // 1: run-length
  std::uint8_t bitsPerPixel;
  pc::LeU16 xMin, yMin, xMax, yMax;
  pc::LeU16 hDpi, vDpi;
  std::uint8_t palette[48];
  std::uint8_t reserved;
  std::uint8_t planes;
  pc::LeU16 bytesPerLine;
  pc::LeU16 paletteInfo;
  pc::LeU16 hScreen, vScreen;
  std::uint8_t filler[54];
};
static_assert(sizeof(PcxHeader) == 128);

// A page of pixels, one bit each, 1 = black.
class Bitmap {
 public:
  Bitmap(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BytesPerRow() const { return (width_ + 7) / 8; }
  bool Black(int x, int y) const;
  void SetBlack(int x, int y);
  void Clear();  // all white
  void FillRect(int left, int top, int right, int bottom);  // inclusive, clipped
  // ORs width pixels packed as bits (first pixel in the top bit) into row y
  // from column x on; clipped.
  void OrBits(int x, int y, const std::uint8_t* bits, int width);
  // The same for up to 32 pixels as one word, the first in its top bit.
  void OrWord(int x, int y, std::uint32_t bits);
  std::span<const std::uint8_t> Row(int y) const;
  std::span<std::uint8_t> Row(int y);
  // The top rows of from in place of this page's top rows, as far as both
  // go; a narrower row leaves the rest white.
  void CopyTopRows(const Bitmap& from, int rows);
  bool operator==(const Bitmap&) const = default;

 private:
  int width_, height_;
  std::vector<std::uint8_t> bits_;
};

std::vector<std::uint8_t> EncodePcx(const Bitmap& page, int vDpi);
// Nothing when the bytes are not a bilevel run-length PCX that decodes whole.
std::optional<Bitmap> DecodePcx(std::span<const std::uint8_t> bytes);
// The largest page a PCX document may have: twice a fine fax page each way
// (about 2 MB of bits). Past the fax width it is cut; past a fax page's
// length it goes on more pages.
inline constexpr int kPcxMostWidth = 2 * kFaxWidth;
inline constexpr int kPcxMostRows = 2 * kFineRows;
// What such a page's data can take at worst (every byte a run of one); the
// rest of a longer file is never read.
inline constexpr std::size_t kPcxMostFileBytes = 128 + 2 * std::size_t{kPcxMostWidth / 8} * kPcxMostRows + 1024;
// The header as a fax device accepts it: PCX, run-length, a page no larger
// than the above, and data enough to fill it (a run byte fills at most 63
// bytes), so a header that claims a huge page is refused before anything
// of that size is made.
bool PcxHeaderValid(std::span<const std::uint8_t> bytes);

// What the document feeder gives for a scan task's settings text
// ("\C=N\B=N\T=L\D=N"): fine density doubles the rows, dark and light change
// how much ink, halftone adds a dithered grey block.
Bitmap ScanPage(std::string_view scanSettings);
// A page as a simulated remote station sends it.
Bitmap ReceivedPage(int pageNumber);

}  // namespace cas
