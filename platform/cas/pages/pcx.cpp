#include "platform/cas/pages/pcx.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

namespace cas {

namespace {

char SettingLetter(std::string_view settings, char key) {
  const std::string tag = {'\\', key, '='};
  const auto at = settings.find(tag);
  return at == std::string_view::npos || at + 3 >= settings.size() ? 'N' : settings[at + 3];
}

// A fixed pseudo-random sequence, so that the same settings give the same page.
struct Sequence {
  std::uint32_t state;
  int Next(int below) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(below));
  }
};

void DrawFrame(Bitmap& page, int margin, int width) {
  const int r = page.Width() - 1 - margin, b = page.Height() - 1 - margin;
  page.FillRect(margin, margin, r, margin + width - 1);
  page.FillRect(margin, b - width + 1, r, b);
  page.FillRect(margin, margin, margin + width - 1, b);
  page.FillRect(r - width + 1, margin, r, b);
}

// Rows of word-like blocks, as text looks on a page.
void DrawTextLines(Bitmap& page, int top, int bottom, int lineHeight, int ink, Sequence& seq) {
  for (int y = top; y + lineHeight < bottom; y += lineHeight * 2) {
    int x = 120;
    const int end = 1600 - seq.Next(400);
    while (x < end) {
      const int word = 20 + seq.Next(120);
      page.FillRect(x, y, std::min(x + word, end), y + lineHeight - 1 - (2 - ink));
      x += word + 16;
    }
  }
}

void DrawHalftone(Bitmap& page, int top, int bottom) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = top; y <= bottom; ++y)
    for (int x = 200; x < 1528; ++x) {
      const int level = (x - 200) * 16 / 1328;  // light to dark across
      if (kBayer[y % 4][x % 4] < level) page.SetBlack(x, y);
    }
}

// Which of eight bytes differ from the byte before each (bytes[-1] for
// the first), as bits, the first byte's lowest.
unsigned RunStarts(const std::uint8_t* bytes) {
  std::uint64_t eight, before;
  std::memcpy(&eight, bytes, 8);
  std::memcpy(&before, bytes - 1, 8);
  if constexpr (std::endian::native == std::endian::big) {
    eight = __builtin_bswap64(eight);
    before = __builtin_bswap64(before);
  }
  const std::uint64_t differ = eight ^ before;
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t nonzero = (((differ & kLow) + kLow) | differ) & ~kLow;  // top bit of each byte that differs
  return static_cast<unsigned>(((nonzero >> 7) * 0x0102040810204080ull) >> 56);  // byte k to bit k
}

// A row's bytes as PCX runs at out; returns where they end. The row lies
// in a buffer with a byte before it that differs from its first and eight
// after it; starts has a bit for each byte and one more. Where each run
// starts is found for the whole row first, eight bytes at a time, so that
// putting the runs down waits on nothing.
std::uint8_t* EncodeRow(const std::uint8_t* row, int rowBytes, std::uint64_t* starts, std::uint8_t* out) {
  std::fill(starts, starts + rowBytes / 64 + 1, 0);
  for (int i = 0; i < rowBytes; i += 8) starts[i / 64] |= std::uint64_t{RunStarts(row + i)} << (i % 64);
  starts[rowBytes / 64] &= ~(~std::uint64_t{0} << (rowBytes % 64));  // the row ends a run
  starts[rowBytes / 64] |= std::uint64_t{1} << (rowBytes % 64);
  int start = 0;
  for (int word = 0; word <= rowBytes / 64; ++word)
    for (std::uint64_t bits = starts[word] & (word ? ~std::uint64_t{0} : ~std::uint64_t{1}); bits; bits &= bits - 1) {
      const int end = word * 64 + std::countr_zero(bits);
      const auto value = static_cast<std::uint8_t>(~row[start]);  // PCX: 1 is white
      int run = end - start;
      for (; run > 63; run -= 63) {
        *out++ = 0xC0 | 63;
        *out++ = value;
      }
      const int counted = run > 1 || value >= 0xC0;
      out[0] = static_cast<std::uint8_t>(0xC0 | run);
      out[counted] = value;
      out += 1 + counted;
      start = end;
    }
  return out;
}

}  // namespace

Bitmap::Bitmap(int width, int height)
    : width_(width), height_(height), bits_(static_cast<std::size_t>((width + 7) / 8) * height, 0) {}

bool Bitmap::Black(int x, int y) const {
  return (bits_[static_cast<std::size_t>(y) * BytesPerRow() + x / 8] >> (7 - x % 8)) & 1;
}

void Bitmap::SetBlack(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<std::size_t>(y) * BytesPerRow() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

void Bitmap::Clear() { std::fill(bits_.begin(), bits_.end(), std::uint8_t{0}); }

void Bitmap::FillRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  right = std::min(right, width_ - 1);
  if (left > right) return;
  for (int y = std::max(top, 0); y <= std::min(bottom, height_ - 1); ++y) {
    std::uint8_t* row = bits_.data() + static_cast<std::size_t>(y) * BytesPerRow();
    const int first = left / 8, last = right / 8;
    const auto head = static_cast<std::uint8_t>(0xFF >> (left % 8));
    const auto tail = static_cast<std::uint8_t>(0xFF << (7 - right % 8));
    if (first == last) {
      row[first] |= head & tail;
      continue;
    }
    row[first] |= head;
    std::fill(row + first + 1, row + last, std::uint8_t{0xFF});
    row[last] |= tail;
  }
}

void Bitmap::OrBits(int x, int y, const std::uint8_t* bits, int width) {
  if (y < 0 || y >= height_ || width <= 0) return;
  if (x < 0) {
    for (int i = -x; i < width; ++i)
      if ((bits[i / 8] >> (7 - i % 8)) & 1) SetBlack(x + i, y);
    return;
  }
  width = std::min(width, width_ - x);
  if (width <= 0) return;
  std::uint8_t* row = bits_.data() + static_cast<std::size_t>(y) * BytesPerRow() + x / 8;
  const int shift = x % 8;
  if (width <= 24 && x / 8 + 4 <= BytesPerRow()) {  // a character's row: one word
    std::uint32_t word = 0;
    for (int i = 0; i < (width + 7) / 8; ++i) word |= std::uint32_t{bits[i]} << (24 - 8 * i);
    word &= ~std::uint32_t{0} << (32 - width);
    word >>= shift;
    for (int i = 0; i < 4; ++i) row[i] |= static_cast<std::uint8_t>(word >> (24 - 8 * i));
    return;
  }
  const int bytes = (width + 7) / 8;
  for (int i = 0; i < bytes; ++i) {
    std::uint8_t b = bits[i];
    if (i == bytes - 1 && width % 8) b &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    row[i] |= static_cast<std::uint8_t>(b >> shift);
    if (shift && b << (8 - shift) & 0xFF) row[i + 1] |= static_cast<std::uint8_t>(b << (8 - shift));
  }
}

void Bitmap::OrWord(int x, int y, std::uint32_t bits) {
  if (x < 0 || y < 0 || y >= height_ || x / 8 + 8 > BytesPerRow()) {
    const std::array<std::uint8_t, 4> bytes = {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                                               static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    OrBits(x, y, bytes.data(), 32);
    return;
  }
  // Eight bytes of the row as one big-endian word, the pixels shifted in.
  std::uint8_t* at = bits_.data() + static_cast<std::size_t>(y) * BytesPerRow() + x / 8;
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  word |= std::uint64_t{bits} << 32 >> (x % 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(at, &word, 8);
}

std::span<const std::uint8_t> Bitmap::Row(int y) const {
  return {bits_.data() + static_cast<std::size_t>(y) * BytesPerRow(), static_cast<std::size_t>(BytesPerRow())};
}

std::span<std::uint8_t> Bitmap::Row(int y) {
  return {bits_.data() + static_cast<std::size_t>(y) * BytesPerRow(), static_cast<std::size_t>(BytesPerRow())};
}

void Bitmap::CopyTopRows(const Bitmap& from, int rows) {
  const auto bytes = static_cast<std::size_t>(std::min(BytesPerRow(), from.BytesPerRow()));
  for (int y = 0; y < std::min({rows, Height(), from.Height()}); ++y) {
    std::uint8_t* row = bits_.data() + static_cast<std::size_t>(y) * BytesPerRow();
    std::memset(row, 0, static_cast<std::size_t>(BytesPerRow()));
    std::memcpy(row, from.Row(y).data(), bytes);
  }
}

std::vector<std::uint8_t> EncodePcx(const Bitmap& page, int vDpi) {
  PcxHeader h{};
  h.manufacturer = 0x0A;
  h.version = 5;
  h.encoding = 1;
  h.bitsPerPixel = 1;
  h.xMax = static_cast<std::uint16_t>(page.Width() - 1);
  h.yMax = static_cast<std::uint16_t>(page.Height() - 1);
  h.hDpi = 204;
  h.vDpi = static_cast<std::uint16_t>(vDpi);
  std::fill(h.palette + 3, h.palette + 6, 0xFF);  // colour 0 black, colour 1 white
  h.planes = 1;
  const int rowBytes = page.BytesPerRow() + (page.BytesPerRow() & 1);  // PCX rows have an even length
  h.bytesPerLine = static_cast<std::uint16_t>(rowBytes);
  h.paletteInfo = 1;
  // Room for the worst case (every byte a run of its own, with its count),
  // left as it comes and cut to what was written.
  const std::size_t most = sizeof h + 2 * static_cast<std::size_t>(rowBytes) * page.Height();
  const auto coded = std::make_unique_for_overwrite<std::uint8_t[]>(most);
  std::memcpy(coded.get(), &h, sizeof h);
  std::uint8_t* at = coded.get() + sizeof h;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(rowBytes) + 9, 0);
  std::uint8_t* row = buffer.data() + 1;
  std::vector<std::uint64_t> starts(static_cast<std::size_t>(rowBytes) / 64 + 1);
  for (int y = 0; y < page.Height(); ++y) {
    std::memcpy(row, page.Row(y).data(), static_cast<std::size_t>(page.BytesPerRow()));
    row[-1] = static_cast<std::uint8_t>(~row[0]);
    at = EncodeRow(row, rowBytes, starts.data(), at);
  }
  return std::vector<std::uint8_t>(coded.get(), at);
}

bool PcxHeaderValid(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sizeof(PcxHeader)) return false;
  PcxHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  if (h.manufacturer != 0x0A || h.encoding != 1 || h.version > 5 || h.bitsPerPixel < 1 || h.xMax < h.xMin ||
      h.yMax < h.yMin || h.bytesPerLine == 0)
    return false;
  const int width = h.xMax - h.xMin + 1, rows = h.yMax - h.yMin + 1;
  // A row's bytes beyond the widest page would only be decoded to be cut.
  if (width > kPcxMostWidth || rows > kPcxMostRows || h.bytesPerLine > kPcxMostWidth / 8 + 2) return false;
  // Two bytes of data make at most 63 bytes of the image.
  const std::uint64_t imageBytes = std::uint64_t{h.bytesPerLine} * std::max<std::uint8_t>(h.planes, 1) * rows;
  return imageBytes <= (bytes.size() - sizeof h) * std::uint64_t{63};
}

std::optional<Bitmap> DecodePcx(std::span<const std::uint8_t> bytes) {
  if (!PcxHeaderValid(bytes)) return std::nullopt;
  PcxHeader h;
  std::memcpy(&h, bytes.data(), sizeof h);
  if (h.bitsPerPixel != 1 || h.planes != 1) return std::nullopt;
  const int width = h.xMax - h.xMin + 1, height = h.yMax - h.yMin + 1;
  if (h.bytesPerLine * 8 < width) return std::nullopt;
  Bitmap page(width, height);
  std::size_t at = sizeof h;
  std::vector<std::uint8_t> row(h.bytesPerLine);
  for (int y = 0; y < height; ++y) {
    for (std::size_t filled = 0; filled < row.size();) {
      if (at >= bytes.size()) return std::nullopt;
      std::uint8_t b = bytes[at++];
      std::size_t count = 1;
      if ((b & 0xC0) == 0xC0) {
        count = b & 0x3F;
        if (at >= bytes.size()) return std::nullopt;
        b = bytes[at++];
      }
      for (; count > 0 && filled < row.size(); --count) row[filled++] = b;
    }
    for (int x = 0; x < width; ++x)
      if (!((row[x / 8] >> (7 - x % 8)) & 1)) page.SetBlack(x, y);
  }
  return page;
}

Bitmap ScanPage(std::string_view settings) {
  const bool fine = SettingLetter(settings, 'D') == 'F';
  const char bright = SettingLetter(settings, 'B');
  const char tone = SettingLetter(settings, 'T');
  Bitmap page(kFaxWidth, fine ? kFineRows : kNormalRows);
  const int scale = fine ? 2 : 1;
  const int ink = bright == 'L' ? 0 : bright == 'D' ? 2 : 1;
  Sequence seq{0x5CA7u};
  DrawFrame(page, 40, 2 + ink);
  DrawTextLines(page, 120 * scale, page.Height() / 2, (tone == 'Q' ? 6 : 9) * scale, ink, seq);
  if (tone == 'H') DrawHalftone(page, page.Height() / 2 + 40, page.Height() - 160);
  return page;
}

Bitmap ReceivedPage(int pageNumber) {
  Bitmap page(kFaxWidth, kNormalRows);
  Sequence seq{static_cast<std::uint32_t>(0xFA0 + pageNumber)};
  DrawFrame(page, 30, 3);
  DrawTextLines(page, 100, page.Height() - 100, 9, 1, seq);
  // Page marks in the top corner, one bar per page number.
  for (int i = 0; i < pageNumber && i < 20; ++i) page.FillRect(1600 - i * 12, 60, 1606 - i * 12, 80);
  return page;
}

}  // namespace cas
