#include "apps/convert/binarize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace convert {

namespace {

// Grey enough to be neither paper nor ink.
constexpr unsigned kGreyFrom = 40, kGreyTo = 215;

// Pure white, looked at eight pixels at a time.
bool AllPaper(const std::uint8_t* pixels, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, pixels + i, 8);
    if (eight != ~std::uint64_t{0}) return false;
  }
  for (; i < count; ++i)
    if (pixels[i] != kWhite) return false;
  return true;
}

class BlockMap {
 public:
  BlockMap(int width, int height)
      : across_((width + kBlock - 1) / kBlock), down_((height + kBlock - 1) / kBlock),
        photo_(static_cast<std::size_t>(across_) * down_) {}
  int Across() const { return across_; }
  bool Photo(int blockX, int y) const { return photo_[(y / kBlock) * across_ + blockX]; }
  bool AnyPhoto() const { return std::find(photo_.begin(), photo_.end(), 1) != photo_.end(); }

  // A block is a photograph when a quarter of it is grey; the photograph
  // goes on through the blocks around it that hold anything but paper, so
  // that its darkest and lightest parts are dithered with it rather than
  // cut, which would show the blocks' edges.
  static BlockMap Of(const GrayView& picture) {
    BlockMap map(picture.width, picture.height);
    std::vector<int> grey(map.photo_.size());
    std::vector<std::uint8_t> inked(map.photo_.size());
    for (int y = 0; y < picture.height; ++y) {
      const std::uint8_t* row = picture.Row(y);
      const int first = (y / kBlock) * map.across_;
      for (int bx = 0; bx < map.across_; ++bx) {
        const int from = bx * kBlock, to = std::min(from + kBlock, picture.width);
        if (AllPaper(row + from, to - from)) continue;
        inked[first + bx] = 1;
        int count = 0;
        for (int x = from; x < to; ++x) count += static_cast<unsigned>(row[x] - kGreyFrom) <= kGreyTo - kGreyFrom;
        grey[first + bx] += count;
      }
    }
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
        if (map.photo_[next] || !inked[next]) return;
        map.photo_[next] = 1;
        reach.push_back(next);
      });
    }
    return map;
  }

 private:
  template <typename Visit>
  void ForNeighbours(int at, Visit visit) const {
    const int bx = at % across_, by = at / across_;
    for (int y = std::max(0, by - 1); y <= std::min(down_ - 1, by + 1); ++y)
      for (int x = std::max(0, bx - 1); x <= std::min(across_ - 1, bx + 1); ++x)
        if (x != bx || y != by) visit(y * across_ + x);
  }

  int across_, down_;
  std::vector<std::uint8_t> photo_;
};

// Floyd-Steinberg error diffusion. What reaches a pixel of line art is
// dropped there.
class Diffusion {
 public:
  explicit Diffusion(int width) : here_(width + 2), next_(width + 2) {}
  // Pixels from..to of the row, each black one set in bits. The error
  // passed right is kept in a register along the run.
  void Run(const std::uint8_t* row, int from, int to, std::uint8_t* bits) {
    int right = 0;
    for (int x = from; x < to; ++x) {
      const int reaching = here_[x + 1] + right;
      // Paper or ink that less than a level of error reaches stays as it is
      // and passes none on: the common case in the text a photograph's
      // blocks take in.
      if (reaching > -16 && reaching < 16 && (row[x] == 0 || row[x] == kWhite)) {
        right = 0;
        if (row[x] == 0) bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        continue;
      }
      const int level = row[x] + reaching / 16;
      const bool black = level < kInkBelow;
      const int error = level - (black ? 0 : 255);
      right = error * 7;
      next_[x] += error * 3;
      next_[x + 1] += error * 5;
      next_[x + 2] += error;
      if (black) bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    here_[to + 1] += right;
  }
  void NextRow() {
    std::swap(here_, next_);
    std::fill(next_.begin(), next_.end(), 0);
  }

 private:
  std::vector<int> here_, next_;  // sixteenths, one pixel of margin at each side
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

// A row's pixels from..to of line art into packed bits.
void CutRow(const std::uint8_t* row, int from, int to, std::uint8_t* bits) {
  int x = from;
  for (; x + 8 <= to && x % 8 == 0; x += 8) bits[x / 8] = CutEight(row + x);
  for (; x < to; ++x)
    if (row[x] < kInkBelow) bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

}  // namespace

cas::Bitmap Binarize(const GrayView& whole, int pageWidth) {
  const int cut = std::max(0, (whole.width - pageWidth) / 2);
  const GrayView picture{whole.pixels + cut, std::min(whole.width, pageWidth), whole.height, whole.stride};
  const int left = (pageWidth - picture.width) / 2;
  cas::Bitmap page(pageWidth, picture.height);
  const BlockMap blocks = BlockMap::Of(picture);
  std::optional<Diffusion> diffusion;
  if (blocks.AnyPhoto()) diffusion.emplace(picture.width);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(picture.width + 7) / 8);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = picture.Row(y);
    std::fill(bits.begin(), bits.end(), std::uint8_t{0});
    bool inked = false;
    for (int bx = 0; bx < blocks.Across(); ++bx) {
      const int from = bx * kBlock;
      if (blocks.Photo(bx, y)) {
        while (bx + 1 < blocks.Across() && blocks.Photo(bx + 1, y)) ++bx;  // one run through photographs side by side
        diffusion->Run(row, from, std::min((bx + 1) * kBlock, picture.width), bits.data());
        inked = true;
        continue;
      }
      const int to = std::min(from + kBlock, picture.width);
      // Most of a page is paper: a block row without ink is passed at once.
      if (AllPaper(row + from, to - from)) continue;
      CutRow(row, from, to, bits.data());
      inked = true;
    }
    if (inked) page.OrBits(left, y, bits.data(), picture.width);
    if (diffusion) diffusion->NextRow();
  }
  return page;
}

}  // namespace convert
