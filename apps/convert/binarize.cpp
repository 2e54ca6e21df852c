#include "apps/convert/binarize.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace convert {

namespace {

// Grey enough to be neither paper nor ink.
constexpr unsigned kGreyFrom = 40, kGreyTo = 215;

// Sixteen pixels, a block's row, looked at together.
using Lanes = std::uint8_t __attribute__((vector_size(kBlock)));

Lanes Load(const std::uint8_t* pixels) {
  Lanes lanes;
  std::memcpy(&lanes, pixels, sizeof lanes);
  return lanes;
}

bool AllBytes(Lanes lanes, std::uint8_t value) {
  std::uint64_t half[2];
  std::memcpy(half, &lanes, sizeof half);
  const std::uint64_t all = 0x0101010101010101ull * value;
  return half[0] == all && half[1] == all;
}

// The lanes' sum, each at most 16.
int LaneSum(Lanes lanes) {
  std::uint64_t half[2];
  std::memcpy(half, &lanes, sizeof half);
  constexpr std::uint64_t kAll = 0x0101010101010101ull;  // each half's sum, at most 128, fits its top byte
  return static_cast<int>(((half[0] * kAll) >> 56) + ((half[1] * kAll) >> 56));
}

// Sixteen pixels' bits, the first in the top bit of the first byte, as lanes of all ones or none.
Lanes Spread(const std::uint8_t* bits) {
  const Lanes bytes = {bits[0], bits[0], bits[0], bits[0], bits[0], bits[0], bits[0], bits[0],
                       bits[1], bits[1], bits[1], bits[1], bits[1], bits[1], bits[1], bits[1]};
  const Lanes select = {0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1, 0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1};
  return reinterpret_cast<Lanes>((bytes & select) != 0);
}

bool InkAt(const std::uint8_t* bits, int x) { return (bits[x / 8] >> (7 - x % 8)) & 1; }

// A picture and the pixels laid black over it (one bit each, the first in
// the top bit; a row of none where nothing is).
struct InkedPicture {
  GrayView picture;
  const cas::Bitmap* ink;
  const DrawnColumns* drawn;
  std::vector<std::uint8_t> none;
  // The columns of rows top..bottom that are not known to be paper.
  std::pair<int, int> Drawn(int top, int bottom) const {
    if (!drawn) return {0, picture.width};
    int from = picture.width, to = 0;
    for (int y = top; y < bottom; y += drawn->Band())
      if (drawn->From(y) < drawn->To(y)) from = std::min(from, drawn->From(y)), to = std::max(to, drawn->To(y));
    if (drawn->From(bottom - 1) < drawn->To(bottom - 1))
      from = std::min(from, drawn->From(bottom - 1)), to = std::max(to, drawn->To(bottom - 1));
    return {std::min(from, to), std::min(to, picture.width)};
  }
  const std::uint8_t* InkRow(int y) const { return ink ? ink->Row(y).data() : none.data(); }
  int Pixel(int x, int y, const std::uint8_t* inkRow) const { return InkAt(inkRow, x) ? 0 : picture.Row(y)[x]; }
};

class BlockMap {
 public:
  BlockMap(int width, int height)
      : across_((width + kBlock - 1) / kBlock), down_((height + kBlock - 1) / kBlock),
        photo_(static_cast<std::size_t>(across_) * down_), inked_(photo_.size()), grey_(photo_.size()) {}
  int Across() const { return across_; }
  bool Photo(int blockX, int y) const { return photo_[At(blockX, y)]; }
  bool Inked(int blockX, int y) const { return inked_[At(blockX, y)]; }
  // Something other than paper in the picture, not only ink laid over it.
  bool Drawn(int blockX, int y) const { return grey_[At(blockX, y)]; }
  bool AnyPhoto() const { return std::find(photo_.begin(), photo_.end(), 1) != photo_.end(); }

  // A block is a photograph when a quarter of it is grey; the photograph
  // goes on through the blocks around it that hold anything but paper, so
  // that its darkest and lightest parts are dithered with it rather than
  // cut, which would show the blocks' edges.
  static BlockMap Of(const InkedPicture& page) {
    BlockMap map(page.picture.width, page.picture.height);
    std::vector<int> grey(map.photo_.size());
    for (int band = 0; band < map.down_; ++band) map.Measure(page, band, grey.data() + band * map.across_);
    std::vector<int> reach;
    for (std::size_t i = 0; i < grey.size(); ++i)
      if (grey[i] * 4 >= kBlock * kBlock) {
        map.photo_[i] = 1;
        reach.push_back(static_cast<int>(i));
      }
    while (!reach.empty()) {
      const int at = reach.back();
      reach.pop_back();
      map.ForNeighbours(at, [&](int next) {
        if (map.photo_[next] || !map.inked_[next]) return;
        map.photo_[next] = 1;
        reach.push_back(next);
      });
    }
    return map;
  }

 private:
  std::size_t At(int blockX, int y) const { return static_cast<std::size_t>((y / kBlock) * across_ + blockX); }

  // Which blocks of a band of rows hold ink, and how many grey pixels
  // each: whole blocks a block row at a time, every row of the band added
  // up in the lanes before the lanes are summed. A pixel under ink is black.
  void Measure(const InkedPicture& page, int band, int* grey) {
    const GrayView& picture = page.picture;
    const int whole = picture.width / kBlock, top = band * kBlock, bottom = std::min(top + kBlock, picture.height);
    // Only the blocks something was drawn in are looked at; ink is looked
    // at over the whole band at once.
    const auto [drawnFrom, drawnTo] = page.Drawn(top, bottom);
    const int firstDrawn = drawnFrom / kBlock, endDrawn = std::min(whole, (drawnTo + kBlock - 1) / kBlock);
    std::vector<Lanes> lowest(static_cast<std::size_t>(whole)), greys(static_cast<std::size_t>(whole));
    std::vector<std::uint8_t> inks(static_cast<std::size_t>(picture.width + 7) / 8 + 1);
    for (Lanes& l : lowest) l = ~Lanes{};
    const Lanes from = Lanes{} + static_cast<std::uint8_t>(kGreyFrom), span = Lanes{} + static_cast<std::uint8_t>(kGreyTo - kGreyFrom);
    for (int y = top; y < bottom; ++y) {
      const std::uint8_t* row = picture.Row(y);
      const std::uint8_t* ink = page.InkRow(y);
      for (int i = 0; i < (picture.width + 7) / 8; ++i) inks[static_cast<std::size_t>(i)] |= ink[i];
      for (int bx = firstDrawn; bx < endDrawn; ++bx) {
        const Lanes pixels = Load(row + bx * kBlock);
        lowest[bx] &= pixels;
        Lanes greyLanes = reinterpret_cast<Lanes>(pixels - from <= span);
        if (!AllBytes(greyLanes, 0) && (ink[2 * bx] | ink[2 * bx + 1]))
          greyLanes &= ~Spread(ink + 2 * bx);  // grey under ink is black
        greys[bx] -= greyLanes;  // a lane of all ones adds one
      }
    }
    const std::size_t first = static_cast<std::size_t>(band) * across_;
    for (int bx = 0; bx < whole; ++bx) {
      grey_[first + bx] = !AllBytes(lowest[bx], kWhite);
      inked_[first + bx] = grey_[first + bx] || inks[2 * bx] || inks[2 * bx + 1];
      grey[bx] = LaneSum(greys[bx]);
    }
    if (whole == across_) return;
    for (int y = top; y < bottom; ++y)  // the narrower block at the right edge
      for (int x = whole * kBlock; x < picture.width; ++x) {
        const int pixel = page.Pixel(x, y, page.InkRow(y));
        grey_[first + whole] |= picture.Row(y)[x] != kWhite;
        inked_[first + whole] |= pixel != kWhite;
        grey[whole] += static_cast<unsigned>(pixel - kGreyFrom) <= kGreyTo - kGreyFrom;
      }
  }

  template <typename Visit>
  void ForNeighbours(int at, Visit visit) const {
    const int bx = at % across_, by = at / across_;
    for (int y = std::max(0, by - 1); y <= std::min(down_ - 1, by + 1); ++y)
      for (int x = std::max(0, bx - 1); x <= std::min(across_ - 1, bx + 1); ++x)
        if (x != bx || y != by) visit(y * across_ + x);
  }

  int across_, down_;
  std::vector<std::uint8_t> photo_, inked_, grey_;
};

// Eight pixels of line art as a byte of the page, the first in the top bit:
// a pixel darker than mid-grey has the top bit of its byte clear.
std::uint8_t CutEight(const std::uint8_t* pixels) {
  static_assert(kInkBelow == 128);
  std::uint64_t eight;
  std::memcpy(&eight, pixels, 8);
  if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
  const std::uint64_t ink = (~eight & 0x8080808080808080ull) >> 7;  // bit 8k: pixel k
  return static_cast<std::uint8_t>((ink * 0x8040201008040201ull) >> 56);  // pixel k to bit 7 - k
}

// Eight pixels that are each paper or ink.
bool PaperOrInk(const std::uint8_t* pixels) {
  std::uint64_t eight;
  std::memcpy(&eight, pixels, 8);
  return eight == ((eight >> 7) & 0x0101010101010101ull) * 0xFF;
}

// A row's pixels from..to of line art into packed bits, ink laid over
// them; from is a block's start.
void CutRow(const std::uint8_t* row, const std::uint8_t* ink, int from, int to, std::uint8_t* bits) {
  int x = from;
  for (; x + 8 <= to; x += 8) bits[x / 8] = CutEight(row + x) | ink[x / 8];
  for (; x < to; ++x)
    if (row[x] < kInkBelow || InkAt(ink, x)) bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// Ink alone, where the picture is paper.
void InkRow(const std::uint8_t* ink, int from, int to, std::uint8_t* bits) {
  for (int x = from; x < to; x += 8) bits[x / 8] = ink[x / 8];
}

// Floyd-Steinberg error diffusion. What reaches a pixel of line art is
// dropped there. Each row's errors for the row below are written only
// where they were worked out, and kept track of, so that blocks no error
// reaches are cut as line art is (the text a photograph's blocks take in,
// mostly) and nothing is cleared but what was written.
class Diffusion {
 public:
  explicit Diffusion(int width) : rows_{Errors(width), Errors(width), Errors(width)} {}

  // The photograph's blocks firstBlock..endBlock of row y, each black pixel set in bits.
  void Run(const InkedPicture& page, const BlockMap& blocks, int y, int firstBlock, int endBlock, std::uint8_t* bits) {
    const Line line{page, y, bits};
    Errors &here = Buffer(0), &next = Buffer(1);
    Carry carry;
    int to = 0;
    for (int bx = firstBlock; bx < endBlock; ++bx) {
      const int from = bx * kBlock;
      to = std::min(from + kBlock, page.picture.width);
      if (!Quiet(line, blocks, bx, from, to, here, carry)) Pixels(line, from, to, here, next, carry);
    }
    carry.Finish(to, next);
  }

  // The same for rows y and y + 1 of one band together: the row below
  // follows a block behind, so that where both are worked out pixel by
  // pixel, the two rows' pixels go side by side, each row's errors a chain
  // of its own that the processor takes in turns.
  void RunTwo(const InkedPicture& page, const BlockMap& blocks, int y, int firstBlock, int endBlock,
              std::uint8_t* bits, std::uint8_t* bitsBelow) {
    const Line upper{page, y, bits}, lower{page, y + 1, bitsBelow};
    Errors &here = Buffer(0), &middle = Buffer(1), &next = Buffer(2);
    Carry carryUpper, carryLower;
    const int width = page.picture.width;
    int upperTo = 0, lowerTo = 0;
    for (int bx = firstBlock; bx <= endBlock; ++bx) {
      int upperFrom = 0, lowerFrom = 0;
      bool upperSlow = false, lowerSlow = false;
      if (bx < endBlock) {
        upperFrom = bx * kBlock;
        upperTo = std::min(upperFrom + kBlock, width);
        upperSlow = !Quiet(upper, blocks, bx, upperFrom, upperTo, here, carryUpper);
        if (upperSlow) middle.Mark(upperFrom, upperTo);  // before the row below looks
      } else {
        carryUpper.Finish(upperTo, middle);
      }
      if (bx > firstBlock) {
        lowerFrom = (bx - 1) * kBlock;
        lowerTo = std::min(lowerFrom + kBlock, width);
        // The block above and to the right still writes what reaches this one's last pixel.
        lowerSlow = upperSlow || !Quiet(lower, blocks, bx - 1, lowerFrom, lowerTo, middle, carryLower);
      }
      if (upperSlow && lowerSlow && upperTo - upperFrom == kBlock) {
        TwoBlocks(upper, upperFrom, here, middle, carryUpper, lower, lowerFrom, middle, next, carryLower);
        continue;
      }
      if (upperSlow) Pixels(upper, upperFrom, upperTo, here, middle, carryUpper);
      if (lowerSlow) Pixels(lower, lowerFrom, lowerTo, middle, next, carryLower);
    }
    carryLower.Finish(lowerTo, next);
  }

  // The next row's errors become this one's.
  void NextRow() { Advance(1); }
  void NextTwoRows() { Advance(2); }

 private:
  // Errors in sixteenths; values[x + 1] is what reaches pixel x. Nothing
  // outside dirtyFrom..dirtyTo is other than zero.
  struct Errors {
    explicit Errors(int width) : values(static_cast<std::size_t>(width) + 2) {}
    std::vector<int> values;
    int dirtyFrom = 0, dirtyTo = 0;
    // Nothing reaches pixels from..to.
    bool NoneReach(int from, int to) const { return to + 1 <= dirtyFrom || from + 1 >= dirtyTo; }
    void Clear() {
      if (dirtyFrom < dirtyTo) std::fill(values.begin() + dirtyFrom, values.begin() + dirtyTo, 0);
      dirtyFrom = dirtyTo = 0;
    }
    void Mark(int from, int to) {
      if (dirtyFrom == dirtyTo) dirtyFrom = from, dirtyTo = to;
      dirtyFrom = std::min(dirtyFrom, from);
      dirtyTo = std::max(dirtyTo, to);
    }
    void Write(int at, int value) {
      values[static_cast<std::size_t>(at)] = value;
      Mark(at, at + 1);
    }
  };
  // What the pixels before pass on along the row.
  struct Carry {
    int right = 0, left1 = 0, left2 = 0;  // to the pixel after; the errors of the two pixels before
    bool Quiet() const { return (right | left1 | left2) == 0; }
    // What the run's last two pixels leave below and right of it.
    void Finish(int to, Errors& below) const {
      if (Quiet()) return;
      below.Write(to, left1 * 5 + left2);
      below.Write(to + 1, left1);
    }
  };
  // A row's pixels, its ink and its bits.
  struct Line {
    int y;
    const std::uint8_t* row;
    const std::uint8_t* ink;
    std::uint8_t* bits;
    Line(const InkedPicture& page, int at, std::uint8_t* out)
        : y(at), row(page.picture.Row(at)), ink(page.InkRow(at)), bits(out) {}
  };

  Errors& Buffer(int ahead) { return rows_[(current_ + ahead) % 3]; }
  void Advance(int rows) {
    for (int i = 0; i < rows; ++i) Buffer(i).Clear();
    current_ = (current_ + rows) % 3;
  }

  // A block that no error reaches, cut as line art; false when it has to
  // be dithered pixel by pixel.
  static bool Quiet(const Line& line, const BlockMap& blocks, int bx, int from, int to, const Errors& above,
                    const Carry& carry) {
    if (!carry.Quiet() || !(above.NoneReach(from, to) || Zero(above.values.data() + from + 1, to - from))) return false;
    if (!blocks.Drawn(bx, line.y)) {
      InkRow(line.ink, from, to, line.bits);
      return true;
    }
    if (to - from == kBlock && PaperOrInk(line.row + from) && PaperOrInk(line.row + from + 8)) {
      line.bits[from / 8] = CutEight(line.row + from) | line.ink[from / 8];
      line.bits[from / 8 + 1] = CutEight(line.row + from + 8) | line.ink[from / 8 + 1];
      return true;
    }
    return false;
  }

  // One pixel: whether it is black, and what it passes on.
  struct Chain {
    int right, left1, left2;
    unsigned byte = 0;
    void Pixel(int pixel, int fromAbove, int* below, unsigned bit) {
      const int reaching = fromAbove + right;
      int error = 0;
      // Paper or ink that less than a level of error reaches stays as it
      // is and passes none on.
      if (reaching > -16 && reaching < 16 && (pixel == 0 || pixel == kWhite)) {
        if (pixel == 0) byte |= bit;
      } else {
        // Without a branch: which way a photograph's pixel goes cannot be foretold.
        const int level = pixel + reaching / 16;
        const int white = (kInkBelow - 1 - level) >> 31;  // all ones when the pixel stays white
        error = level - (255 & white);
        byte |= bit & ~static_cast<unsigned>(white);
      }
      right = error * 7;
      *below = error * 3 + left1 * 5 + left2;
      left2 = left1;
      left1 = error;
    }
  };

  // Pixels from..to (from a block's start) eight at a time.
  static void Pixels(const Line& line, int from, int to, const Errors& above, Errors& below, Carry& carry) {
    const int* here = above.values.data() + 1;  // here[x]: what reaches pixel x from above
    Chain chain{carry.right, carry.left1, carry.left2};
    for (int eight = from; eight < to; eight += 8) {
      const int end = std::min(eight + 8, to);
      // Paper and ink that no error reaches: cut, nothing passed on (the
      // errors below are zero where nothing is written).
      if ((chain.right | chain.left1 | chain.left2) == 0 && end - eight == 8 && Zero(here + eight, 8) &&
          PaperOrInk(line.row + eight)) {
        line.bits[eight / 8] = CutEight(line.row + eight) | line.ink[eight / 8];
        continue;
      }
      const unsigned inked = line.ink[eight / 8];
      chain.byte = 0;
      for (int x = eight; x < end; ++x) {
        const unsigned bit = 0x80u >> (x - eight);
        chain.Pixel(inked & bit ? 0 : line.row[x], here[x], below.values.data() + x, bit);
      }
      line.bits[eight / 8] = static_cast<std::uint8_t>(chain.byte);
    }
    below.Mark(from, to);
    carry = {chain.right, chain.left1, chain.left2};
  }

  // A whole block of each of two rows, pixel beside pixel.
  static void TwoBlocks(const Line& a, int fromA, const Errors& aboveA, Errors& belowA, Carry& carryA, const Line& b,
                        int fromB, const Errors& aboveB, Errors& belowB, Carry& carryB) {
    const int* hereA = aboveA.values.data() + 1;
    const int* hereB = aboveB.values.data() + 1;
    int* underA = belowA.values.data();
    int* underB = belowB.values.data();
    Chain chainA{carryA.right, carryA.left1, carryA.left2}, chainB{carryB.right, carryB.left1, carryB.left2};
    for (int eight = 0; eight < kBlock; eight += 8) {
      const int xA = fromA + eight, xB = fromB + eight;
      const unsigned inkedA = a.ink[xA / 8], inkedB = b.ink[xB / 8];
      chainA.byte = chainB.byte = 0;
      for (int i = 0; i < 8; ++i) {
        const unsigned bit = 0x80u >> i;
        chainA.Pixel(inkedA & bit ? 0 : a.row[xA + i], hereA[xA + i], underA + xA + i, bit);
        chainB.Pixel(inkedB & bit ? 0 : b.row[xB + i], hereB[xB + i], underB + xB + i, bit);
      }
      a.bits[xA / 8] = static_cast<std::uint8_t>(chainA.byte);
      b.bits[xB / 8] = static_cast<std::uint8_t>(chainB.byte);
    }
    belowA.Mark(fromA, fromA + kBlock);
    belowB.Mark(fromB, fromB + kBlock);
    carryA = {chainA.right, chainA.left1, chainA.left2};
    carryB = {chainB.right, chainB.left1, chainB.left2};
  }

  static bool Zero(const int* errors, int count) {
    int any = 0;
    for (int i = 0; i < count; ++i) any |= errors[i];
    return any == 0;
  }

  Errors rows_[3];
  int current_ = 0;
};


// Blocks side by side that a band of rows treats alike.
struct Span {
  enum Kind { kPhoto, kDrawn, kInk } kind;  // dithered; line art cut, ink over it; ink alone
  int first, end;                           // blocks
};

// A span of line art or ink of a row.
void LineArt(const Span& span, const std::uint8_t* row, const std::uint8_t* ink, int width, std::uint8_t* out) {
  const int from = span.first * kBlock, to = std::min(span.end * kBlock, width);
  if (span.kind == Span::kDrawn) CutRow(row, ink, from, to, out);
  else std::memcpy(out + from / 8, ink + from / 8, static_cast<std::size_t>(to - from + 7) / 8);
}

// The band's blocks other than paper, in spans.
void SpansOf(const BlockMap& blocks, int y, std::vector<Span>& spans) {
  spans.clear();
  for (int bx = 0; bx < blocks.Across(); ++bx) {
    if (!blocks.Photo(bx, y) && !blocks.Inked(bx, y)) continue;
    const Span::Kind kind = blocks.Photo(bx, y) ? Span::kPhoto : blocks.Drawn(bx, y) ? Span::kDrawn : Span::kInk;
    if (!spans.empty() && spans.back().kind == kind && spans.back().end == bx) ++spans.back().end;
    else spans.push_back({kind, bx, bx + 1});
  }
}

}  // namespace

cas::Bitmap Binarize(const GrayView& whole, int pageWidth, const PictureKnown& known) {
  const int cut = std::max(0, (whole.width - pageWidth) / 2);
  const GrayView picture{whole.pixels + cut, std::min(whole.width, pageWidth), whole.height, whole.stride};
  const int left = (pageWidth - picture.width) / 2;
  cas::Bitmap page(pageWidth, picture.height);
  InkedPicture inked{picture, cut ? nullptr : known.ink, cut ? nullptr : known.drawn, {}};
  if (!inked.ink) inked.none.assign(static_cast<std::size_t>(picture.width + 7) / 8 + 1, 0);
  const BlockMap blocks = BlockMap::Of(inked);
  std::optional<Diffusion> diffusion;
  if (blocks.AnyPhoto()) diffusion.emplace(picture.width);
  // The picture's bits go straight into the page when it fills the page.
  std::vector<std::uint8_t> bits(left ? static_cast<std::size_t>(picture.width + 7) / 8 : 0);
  std::vector<Span> spans;
  std::vector<std::uint8_t> bitsBelow(bits.size());
  for (int y = 0; y < picture.height;) {
    if (y % kBlock == 0) SpansOf(blocks, y, spans);
    // Two rows of a band at once where a photograph is dithered.
    const bool two = diffusion && y % 2 == 0 && y + 1 < picture.height &&
                     std::any_of(spans.begin(), spans.end(), [](const Span& s) { return s.kind == Span::kPhoto; });
    std::uint8_t* outs[2] = {left ? bits.data() : page.Row(y).data(),
                             !two ? nullptr : left ? bitsBelow.data() : page.Row(y + 1).data()};
    for (int row = 0; row < (two ? 2 : 1); ++row) {
      if (left) std::fill(row ? bitsBelow.begin() : bits.begin(), row ? bitsBelow.end() : bits.end(), std::uint8_t{0});
      for (const Span& span : spans)
        if (span.kind != Span::kPhoto) LineArt(span, picture.Row(y + row), inked.InkRow(y + row), picture.width, outs[row]);
    }
    for (const Span& span : spans) {
      if (span.kind != Span::kPhoto) continue;
      if (two) diffusion->RunTwo(inked, blocks, y, span.first, span.end, outs[0], outs[1]);
      else diffusion->Run(inked, blocks, y, span.first, span.end, outs[0]);
    }
    for (int row = 0; row < (two ? 2 : 1); ++row)
      if (left && !spans.empty()) page.OrBits(left, y + row, row ? bitsBelow.data() : bits.data(), picture.width);
    if (diffusion) two ? diffusion->NextTwoRows() : diffusion->NextRow();
    y += two ? 2 : 1;
  }
  return page;
}

}  // namespace convert
