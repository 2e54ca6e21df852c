#include "platform/cas/pages/fax_coding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

namespace cas {

namespace {

struct Code {
  std::uint32_t bits;  // the last bit lowest
  std::uint8_t length;
};

// The run-length code words of T.4, tables 2 and 3.
constexpr Code kWhiteTerminating[] = {
    {0x035, 8}, {0x007, 6}, {0x007, 4}, {0x008, 4}, {0x00B, 4}, {0x00C, 4}, {0x00E, 4}, {0x00F, 4},
    {0x013, 5}, {0x014, 5}, {0x007, 5}, {0x008, 5}, {0x008, 6}, {0x003, 6}, {0x034, 6}, {0x035, 6},
    {0x02A, 6}, {0x02B, 6}, {0x027, 7}, {0x00C, 7}, {0x008, 7}, {0x017, 7}, {0x003, 7}, {0x004, 7},
    {0x028, 7}, {0x02B, 7}, {0x013, 7}, {0x024, 7}, {0x018, 7}, {0x002, 8}, {0x003, 8}, {0x01A, 8},
    {0x01B, 8}, {0x012, 8}, {0x013, 8}, {0x014, 8}, {0x015, 8}, {0x016, 8}, {0x017, 8}, {0x028, 8},
    {0x029, 8}, {0x02A, 8}, {0x02B, 8}, {0x02C, 8}, {0x02D, 8}, {0x004, 8}, {0x005, 8}, {0x00A, 8},
    {0x00B, 8}, {0x052, 8}, {0x053, 8}, {0x054, 8}, {0x055, 8}, {0x024, 8}, {0x025, 8}, {0x058, 8},
    {0x059, 8}, {0x05A, 8}, {0x05B, 8}, {0x04A, 8}, {0x04B, 8}, {0x032, 8}, {0x033, 8}, {0x034, 8},
};
constexpr Code kWhiteMakeUp[] = {
    {0x01B, 5}, {0x012, 5}, {0x017, 6}, {0x037, 7}, {0x036, 8}, {0x037, 8}, {0x064, 8}, {0x065, 8},
    {0x068, 8}, {0x067, 8}, {0x0CC, 9}, {0x0CD, 9}, {0x0D2, 9}, {0x0D3, 9}, {0x0D4, 9}, {0x0D5, 9},
    {0x0D6, 9}, {0x0D7, 9}, {0x0D8, 9}, {0x0D9, 9}, {0x0DA, 9}, {0x0DB, 9}, {0x098, 9}, {0x099, 9},
    {0x09A, 9}, {0x018, 6}, {0x09B, 9},
};
constexpr Code kBlackTerminating[] = {
    {0x037, 10}, {0x002, 3}, {0x003, 2}, {0x002, 2}, {0x003, 3}, {0x003, 4}, {0x002, 4}, {0x003, 5},
    {0x005, 6}, {0x004, 6}, {0x004, 7}, {0x005, 7}, {0x007, 7}, {0x004, 8}, {0x007, 8}, {0x018, 9},
    {0x017, 10}, {0x018, 10}, {0x008, 10}, {0x067, 11}, {0x068, 11}, {0x06C, 11}, {0x037, 11}, {0x028, 11},
    {0x017, 11}, {0x018, 11}, {0x0CA, 12}, {0x0CB, 12}, {0x0CC, 12}, {0x0CD, 12}, {0x068, 12}, {0x069, 12},
    {0x06A, 12}, {0x06B, 12}, {0x0D2, 12}, {0x0D3, 12}, {0x0D4, 12}, {0x0D5, 12}, {0x0D6, 12}, {0x0D7, 12},
    {0x06C, 12}, {0x06D, 12}, {0x0DA, 12}, {0x0DB, 12}, {0x054, 12}, {0x055, 12}, {0x056, 12}, {0x057, 12},
    {0x064, 12}, {0x065, 12}, {0x052, 12}, {0x053, 12}, {0x024, 12}, {0x037, 12}, {0x038, 12}, {0x027, 12},
    {0x028, 12}, {0x058, 12}, {0x059, 12}, {0x02B, 12}, {0x02C, 12}, {0x05A, 12}, {0x066, 12}, {0x067, 12},
};
constexpr Code kBlackMakeUp[] = {
    {0x00F, 10}, {0x0C8, 12}, {0x0C9, 12}, {0x05B, 12}, {0x033, 12}, {0x034, 12}, {0x035, 12}, {0x06C, 13},
    {0x06D, 13}, {0x04A, 13}, {0x04B, 13}, {0x04C, 13}, {0x04D, 13}, {0x072, 13}, {0x073, 13}, {0x074, 13},
    {0x075, 13}, {0x076, 13}, {0x077, 13}, {0x052, 13}, {0x053, 13}, {0x054, 13}, {0x055, 13}, {0x05A, 13},
    {0x05B, 13}, {0x064, 13}, {0x065, 13},
};
constexpr Code kSharedMakeUp[] = {
    {0x008, 11}, {0x00C, 11}, {0x00D, 11}, {0x012, 12}, {0x013, 12}, {0x014, 12}, {0x015, 12}, {0x016, 12},
    {0x017, 12}, {0x01C, 12}, {0x01D, 12}, {0x01E, 12}, {0x01F, 12},
};


constexpr Code kEol = {0x001, 12};
constexpr Code kPass = {0x1, 4}, kHorizontal = {0x1, 3};
// Vertical modes by a1 - b1, from -3 to 3.
constexpr Code kVertical[7] = {{0x02, 7}, {0x02, 6}, {0x2, 3}, {0x1, 1}, {0x3, 3}, {0x03, 6}, {0x03, 7}};

// Code words put together first bit first, into a buffer grown ahead of
// need so that a code word costs a shift and an add. A function that puts
// down a row's worth works on a copy and hands it back: a copy of its own
// stays in registers, where the writer's bytes could, for all the compiler
// knows, be the writer itself.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(&out), data_(out.data()) {}
  // Room for a row's worth of code words (no row needs more than 2 x 14
  // bits per pixel plus its end-of-line marks) and a word stored past them.
  void Reserve(int width) {
    const std::size_t need = used_ + static_cast<std::size_t>(width) * 4 + 64;
    if (out_->size() < need) out_->resize(need);  // what the buffer has reserved ahead is touched as it is used
    data_ = out_->data();
  }
  void Put(Code c) { Put(c.bits, c.length); }
  // Up to kMostBits bits, the last of them in the lowest bit of bits. The
  // bits wait at the top of a word, which is stored whole each time and
  // moved on by the bytes it filled: no test of whether a word is full.
  static constexpr int kMostBits = 57;
  void Put(std::uint64_t bits, int length) {
    acc_ |= bits << (63 - length) << 1 >> count_;
    count_ += length;
    std::uint64_t word = acc_;
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    std::memcpy(data_ + used_, &word, 8);
    const int filled = count_ >> 3;
    used_ += static_cast<std::size_t>(filled);
    acc_ = filled == 8 ? 0 : acc_ << (filled * 8);
    count_ &= 7;
  }
  // n one-bits: n vertical-mode V0 codes.
  void PutOnes(int n) {
    for (; n > 32; n -= 32) Put(0xFFFFFFFF, 32);
    Put((std::uint64_t{1} << n) - 1, n);
  }
  // count bits of coded, from its bit from on (first bit in a byte's top
  // bit); coded ends in at least eight bytes past them.
  void PutCopy(const std::vector<std::uint8_t>& coded, std::size_t from, std::size_t count) {
    for (; count > 0; from += 48) {
      std::uint64_t word;
      std::memcpy(&word, coded.data() + from / 8, 8);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      const int take = static_cast<int>(std::min<std::size_t>(count, 48));
      Put(word << (from % 8) >> (64 - take), take);
      count -= static_cast<std::size_t>(take);
    }
  }
  std::size_t Bits() const { return used_ * 8 + static_cast<std::size_t>(count_); }
  // So many bytes more to come: room for them at once.
  void Expect(std::size_t bytes) { out_->reserve(used_ + bytes + 1024); }
  // The last bits padded out to a byte, and the buffer cut to what was put.
  void Finish() {
    if (count_ > 0) data_[used_++] = static_cast<std::uint8_t>(acc_ >> 56);
    acc_ = 0;
    count_ = 0;
    out_->resize(used_);
  }

 private:
  std::vector<std::uint8_t>* out_;
  std::uint8_t* data_;
  std::size_t used_ = 0;
  std::uint64_t acc_ = 0;  // count_ bits waiting, from the top bit down; fewer than eight
  int count_ = 0;
};

// A run up to 2560 is one code word or a make-up and a terminating code
// word: both as one code, made once for every length.
constexpr int kMostRun = 2560;
using RunCodes = std::array<Code, kMostRun + 1>;

constexpr RunCodes MakeRunCodes(const Code* terminating, const Code* makeUp) {
  RunCodes codes{};
  for (int run = 0; run <= kMostRun; ++run) {
    const Code end = terminating[run % 64];
    const Code start = run >= 1792 ? kSharedMakeUp[(run - 1792) / 64] : run >= 64 ? makeUp[run / 64 - 1] : Code{0, 0};
    codes[static_cast<std::size_t>(run)] = {start.bits << end.length | end.bits,
                                            static_cast<std::uint8_t>(start.length + end.length)};
  }
  return codes;
}

constexpr RunCodes kWhiteRuns = MakeRunCodes(kWhiteTerminating, kWhiteMakeUp);
constexpr RunCodes kBlackRuns = MakeRunCodes(kBlackTerminating, kBlackMakeUp);

// The lengths alone, for counting what a row costs.
using RunBits = std::array<std::uint8_t, kMostRun + 1>;
constexpr RunBits MakeRunBits(const RunCodes& codes) {
  RunBits bits{};
  for (std::size_t run = 0; run < codes.size(); ++run) bits[run] = codes[run].length;
  return bits;
}
constexpr RunBits kWhiteRunBits = MakeRunBits(kWhiteRuns);
constexpr RunBits kBlackRunBits = MakeRunBits(kBlackRuns);

[[gnu::noinline]] int PutLongRun(BitWriter& w, int run) {
  for (; run > kMostRun; run -= kMostRun) w.Put(kSharedMakeUp[12]);
  return run;
}

// Inlined where it is put: a run is rarely longer than one code takes.
[[gnu::always_inline]] inline void PutRun(BitWriter& w, int run, bool black) {
  if (run > kMostRun) [[unlikely]]
    run = PutLongRun(w, run);
  w.Put((black ? kBlackRuns : kWhiteRuns)[static_cast<std::size_t>(run)]);
}

int RunLength(int run, bool black) {
  int bits = 0;
  for (; run > kMostRun; run -= kMostRun) bits += kSharedMakeUp[12].length;
  return bits + (black ? kBlackRunBits : kWhiteRunBits)[static_cast<std::size_t>(run)];
}

// Changes lists end in copies of the width, so that looking past the last
// real change finds the end of the row.
constexpr int kSentinels = 3;

void EncodeOneD(BitWriter& w, const int* changes, int count, int width) {
  int at = 0;
  bool black = false;
  for (int i = 0; i < count; ++i) {
    const int change = changes[i];
    PutRun(w, change - at, black);
    at = change;
    black = !black;
  }
  PutRun(w, width - at, black);
}

// What EncodeOneD puts down, in bits.
int OneDBits(const int* changes, int count, int width) {
  int bits = 0, at = 0;
  for (int i = 0; i < count; ++i) {
    bits += RunLength(changes[i] - at, i % 2 == 1);
    at = changes[i];
  }
  return bits + RunLength(width - at, count % 2 == 1);
}

// Modified READ: the coding row's changes a against the reference row's b,
// each mode handed to modes as it is chosen.
// Coding starts left of the row, or (from = 1) at its first change, in black.
template <typename Modes>
void TwoDModes(Modes& modes, const int* a, const int* b, int width, std::size_t from = 0) {
  int a0 = from == 0 ? -1 : a[0];
  bool black = from == 1;  // the colour of the run at a0
  std::size_t ia = from;   // a[ia] is a1, the first change right of a0
  std::size_t ib = 0;  // b[ib] is the first reference change right of a0
  while (a0 < width) {
    while (b[ib] <= a0) ++ib;  // a0 < width stops it at the sentinels
    // b1 is the first change right of a0 to the colour opposite a0's; changes
    // to black sit at even places.
    const std::size_t i1 = ib + ((ib % 2 == 0) == black ? 1 : 0);
    const int b1 = b[i1];
    const int b2 = b[i1 + 1];
    const int a1 = a[ia];
    if (b2 < a1) {
      modes.Pass(b2);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      modes.Vertical(a1 - b1, a1);
      a0 = a1;
      black = !black;
      ++ia;
    } else {
      const int a2 = a[ia + 1];
      modes.Horizontal(a0, a1, a2, black, b1);
      a0 = a2;
      ia += 2;
    }
  }
}

// The modes put down as they come.
struct PutModes {
  BitWriter& w;
  void Pass(int) { w.Put(kPass); }
  void Vertical(int delta, int) { w.Put(kVertical[delta + 3]); }
  void Horizontal(int a0, int a1, int a2, bool black, int) {
    w.Put(kHorizontal);
    PutRun(w, a1 - std::max(a0, 0), black);
    PutRun(w, a2 - a1, !black);
  }
};

void EncodeTwoD(BitWriter& w, const int* a, const int* b, int width) {
  PutModes modes{w};
  TwoDModes(modes, a, b, width);
}

// A change far past a shape's stands for whatever its neighbours to the
// right have.
constexpr int kFar = 1 << 16;

// Code words kept for putting down later, packed into words of up to 32 bits.
class CodeList {
 public:
  explicit CodeList(std::vector<ShapeCode::Bits>& codes) : codes_(codes), start_(codes.size()) {}
  void Add(Code c) {
    if (codes_.size() > start_ && codes_.back().length + c.length <= BitWriter::kMostBits) {
      ShapeCode::Bits& last = codes_.back();
      last.bits = last.bits << c.length | c.bits;
      last.length = static_cast<std::uint8_t>(last.length + c.length);
    } else {
      codes_.push_back({c.bits, c.length});
    }
  }
  void AddRun(int run, bool black) { Add((black ? kBlackRuns : kWhiteRuns)[static_cast<std::size_t>(run)]); }
  std::uint32_t End() const { return static_cast<std::uint32_t>(codes_.size()); }

 private:
  std::vector<ShapeCode::Bits>& codes_;
  std::size_t start_;
};

// A shape's row coded on its own, minding what only its neighbours know:
// the first run of a horizontal mode from left of the shape, a reference
// change to its right that a change of its own may be near, a horizontal
// mode's second run into the next shape.
class ShapeModes {
 public:
  ShapeModes(std::vector<ShapeCode::Bits>& codes, ShapeCode::Entry& entry, std::int16_t* leadA1)
      : list_(codes), entry_(entry), leadA1_(leadA1) {
    entry_.from = list_.End();
  }
  ~ShapeModes() { entry_.to = list_.End(); }
  void Pass(int b2) {
    list_.Add(kPass);
    entry_.lastA0 = static_cast<std::int16_t>(b2);
  }
  void Vertical(int delta, int a1) {
    if (a1 >= kFar) return;  // the row's end, past the shape
    list_.Add(kVertical[delta + 3]);
    entry_.lastA0 = static_cast<std::int16_t>(a1);
  }
  void Horizontal(int a0, int a1, int a2, bool black, int b1) {
    if (b1 >= kFar) entry_.lonelyA1 = static_cast<std::int16_t>(std::max<int>(entry_.lonelyA1, a1));
    if (a0 < 0) {
      *leadA1_ = static_cast<std::int16_t>(a1);
    } else {
      list_.Add(kHorizontal);
      list_.AddRun(a1 - a0, black);
    }
    if (a2 >= kFar) {
      entry_.openA1 = static_cast<std::int16_t>(a1);
      return;
    }
    list_.AddRun(a2 - a1, !black);
    entry_.lastA0 = static_cast<std::int16_t>(a2);
  }

 private:
  CodeList list_;
  ShapeCode::Entry& entry_;
  std::int16_t* leadA1_;
};

}  // namespace

ShapeCode::ShapeCode(std::span<const std::uint16_t> edges, std::span<const std::uint16_t> edgeStart) {
  const std::size_t rows = edgeStart.empty() ? 0 : edgeStart.size() - 1;
  rows_.resize(rows + 1);
  lowest_ = kFar;
  highest_ = -1;
  std::vector<int> above(kSentinels, kFar), current;
  for (std::size_t r = 0; r <= rows; ++r) {
    current.clear();
    if (r < rows) current.assign(edges.begin() + edgeStart[r], edges.begin() + edgeStart[r + 1]);
    Row& row = rows_[r];
    const int count = static_cast<int>(current.size());
    CodeList oneD(codes_);
    row.oneD = oneD.End();
    for (int i = 1; i < count; ++i) {
      const int run = current[static_cast<std::size_t>(i)] - current[static_cast<std::size_t>(i) - 1];
      oneD.AddRun(run, i % 2 == 1);
      row.oneDBits += RunLength(run, i % 2 == 1);
    }
    row.oneDEnd = oneD.End();
    current.insert(current.end(), kSentinels, kFar);
    {
      ShapeModes fresh(codes_, row.fresh, &row.leadA1);
      TwoDModes(fresh, current.data(), above.data(), kFar);
    }
    if (count > 0) {
      row.first = static_cast<std::int16_t>(current.front());
      row.last = static_cast<std::int16_t>(current[static_cast<std::size_t>(count) - 1]);
      lowest_ = std::min<int>(lowest_, row.first);
      highest_ = std::max<int>(highest_, row.last);
      row.carried.lastA0 = row.first;
      ShapeModes carried(codes_, row.carried, &row.leadA1);
      TwoDModes(carried, current.data(), above.data(), kFar, 1);
    }
    above.swap(current);
  }
  reach_ = highest_;
  for (const Row& row : rows_)
    for (const Entry* entry : {&row.fresh, &row.carried})
      if (entry->lonelyA1 != kNone) reach_ = std::max(reach_, entry->lonelyA1 + 3);
}


namespace {

// Up to eight bytes of a row as they stand in memory, the first lowest.
std::uint64_t Word(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t word = 0;
  if (count == 8)
    std::memcpy(&word, bytes, 8);
  else
    std::memcpy(&word, bytes, count);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Each byte's bits the other way round: the row's first pixel in the lowest
// bit, so that changes come out lowest bit first, left to right.
std::uint64_t PixelOrder(std::uint64_t word) {
  word = (word >> 1 & 0x5555555555555555) | (word & 0x5555555555555555) << 1;
  word = (word >> 2 & 0x3333333333333333) | (word & 0x3333333333333333) << 2;
  return (word >> 4 & 0x0F0F0F0F0F0F0F0F) | (word & 0x0F0F0F0F0F0F0F0F) << 4;
}

// The changes of row y into out, which has room for width + 1; their count.
int FindChanges(const Bitmap& page, int y, int* changes) {
  const std::span<const std::uint8_t> row = page.Row(y);
  const int width = page.Width();
  int* out = changes;
  std::uint64_t carry = 0;  // the last pixel of the word before
  for (std::size_t at = 0; at < row.size(); at += 8) {
    const std::uint64_t raw = Word(row.data() + at, std::min<std::size_t>(8, row.size() - at));
    if (raw == 0 && carry == 0) continue;  // white, as the pixel before
    const std::uint64_t word = PixelOrder(raw);
    // A set bit where a pixel differs from the one to its left.
    std::uint64_t differ = word ^ (word << 1 | carry);
    carry = word >> 63;
    const int base = static_cast<int>(at * 8);
    for (; differ != 0; differ &= differ - 1) *out++ = base + std::countr_zero(differ);
  }
  // Bits past the width (in the last byte or beyond) are no changes.
  while (out != changes && out[-1] >= width) --out;
  return static_cast<int>(out - changes);
}

// A row's changes followed by kSentinels copies of the width.
struct Changes {
  explicit Changes(int width) : at(static_cast<std::size_t>(width) + 1 + kSentinels, width) {}
  void Find(const PageChanges& page, int y) {
    count = page.Find(y, at.data());
    std::fill_n(at.data() + count, kSentinels, page.Width());
  }
  bool operator==(const Changes& other) const {
    return count == other.count && std::equal(at.data(), at.data() + count, other.at.data());
  }
  std::vector<int> at;
  int count = 0;
};

}  // namespace

int BitmapChanges::Find(int y, int* out) const { return FindChanges(*page_, y, out); }

void RowChanges(const Bitmap& page, int y, std::vector<int>& changes) {
  changes.resize(static_cast<std::size_t>(page.Width()) + 1);
  changes.resize(static_cast<std::size_t>(FindChanges(page, y, changes.data())));
}

namespace {

// Where a shape's code is what the row's coding puts down: its changes
// apart from the next shape's (or the row's end, at next), and none of its
// horizontal modes' a1 within three pixels of a reference change there.
bool CodesAlone(const ShapePlace& p, const ShapeCode::Entry& entry, int next) {
  return next > p.highest && next - (p.left + entry.lonelyA1) > 3;
}

// Whether every shape's code is what its row's coding puts down, in every
// row of the band: its changes and what its modes look at keep apart from
// the next shape's changes.
bool BandApart(std::span<const ShapePlace> shapes, int width) {
  for (std::size_t i = 0; i < shapes.size(); ++i)
    if ((i + 1 < shapes.size() ? shapes[i + 1].lowest : width) <= shapes[i].reach) return false;
  return true;
}

// The left edge of the changes of shape i + 1, or the row's end.
int NextChanges(std::span<const ShapePlace> shapes, std::size_t i, int width) {
  return i + 1 < shapes.size() ? shapes[i + 1].lowest : width;
}

// Shape p's row of the band's row, when it has one (or is just below it).
const ShapeCode::Row* RowOf(const ShapePlace& p, int row) {
  const int r = row - p.top;
  return static_cast<unsigned>(r) <= static_cast<unsigned>(p.rows) ? p.row0 + r : nullptr;
}

void PutCodes(BitWriter& w, const ShapeCode::Bits* codes, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t i = from; i < to; ++i) w.Put(codes[i].bits, codes[i].length);
}

// A row set from shapes against the row above, from their codes, and what
// it would cost in one dimension; nothing, with nothing put, where a
// shape's code depends on its neighbours. A horizontal mode left open by
// one shape ends at the next change, where the next shape that has one is
// come into in black.
template <bool kCountOneD>
std::optional<int> PutShapedTwoD(BitWriter& out, const ShapedRow& shaped, int width, bool apart) {
  BitWriter w = out;
  int a0 = -1;
  int open = ShapeCode::kNone;  // the a1 of a horizontal mode whose second run is still to end
  int oneDBits = 0, at = 0;     // at: where the row's last one-dimensional run ended
  for (std::size_t i = 0; i < shaped.shapes.size(); ++i) {
    const ShapePlace& p = shaped.shapes[i];
    const ShapeCode::Row* row = RowOf(p, shaped.row);
    if (!row) continue;
    if (kCountOneD && row->first != ShapeCode::kNone) {
      oneDBits += RunLength(p.left + row->first - at, false) + row->oneDBits;
      at = p.left + row->last;
    }
    const bool carried = open != ShapeCode::kNone;
    if (carried && row->first == ShapeCode::kNone) continue;  // jumped over
    const ShapeCode::Entry& entry = carried ? row->carried : row->fresh;
    if (!apart && !CodesAlone(p, entry, NextChanges(shaped.shapes, i, width))) return std::nullopt;
    if (carried) {
      PutRun(w, p.left + row->first - open, false);
    } else if (row->leadA1 != ShapeCode::kNone) {
      w.Put(kHorizontal);
      PutRun(w, p.left + row->leadA1 - std::max(a0, 0), false);
    }
    PutCodes(w, p.codes, entry.from, entry.to);
    if (entry.lastA0 != ShapeCode::kNone) a0 = p.left + entry.lastA0;
    open = entry.openA1 == ShapeCode::kNone ? ShapeCode::kNone : p.left + entry.openA1;
  }
  if (open != ShapeCode::kNone)
    PutRun(w, width - open, false);  // the row ends with it
  else
    w.Put(kVertical[3]);  // the row's end against the reference's
  out = w;
  return oneDBits + RunLength(width - at, false);
}

// The same row in one dimension.
void PutShapedOneD(BitWriter& out, const ShapedRow& shaped, int width) {
  BitWriter w = out;
  int at = 0;
  for (const ShapePlace& p : shaped.shapes) {
    const ShapeCode::Row* row = RowOf(p, shaped.row);
    if (!row || row->first == ShapeCode::kNone) continue;
    PutRun(w, p.left + row->first - at, false);
    PutCodes(w, p.codes, row->oneD, row->oneDEnd);
    at = p.left + row->last;
  }
  PutRun(w, width - at, false);
  out = w;
}

// A row against the row above: the same row again is a V0 for each change
// and one for the end.
void PutTwoD(BitWriter& out, const Changes& current, const Changes& reference, int width) {
  BitWriter w = out;
  if (current == reference)
    w.PutOnes(current.count + 1);
  else
    EncodeTwoD(w, current.at.data(), reference.at.data(), width);
  out = w;
}

// A page's rows in turn, top down, each against the row above: from its
// shapes' codes where the page is set from shapes and they allow, else from
// the rows' changes.
class RowCoder {
 public:
  explicit RowCoder(const PageChanges& page) : page_(page), width_(page.Width()), reference_(width_), current_(width_) {}
  // Row y in two dimensions, after row y - 1; whether from shapes. What it
  // would cost in one dimension is counted when asked for.
  template <bool kCountOneD = false>
  bool PutTwoD(BitWriter& w, int y) {
    const ShapedRow shaped = page_.Shapes(y);
    if (shaped.known && shaped.shapes.data() != band_.data()) {
      band_ = shaped.shapes;
      bandApart_ = BandApart(band_, width_);
    }
    if (shaped.known)
      if (const std::optional<int> bits = PutShapedTwoD<kCountOneD>(w, shaped, width_, bandApart_)) {
        oneDBits_ = *bits;
        aboveKnown_ = false;
        return true;
      }
    if (!aboveKnown_) reference_.Find(page_, y - 1);
    current_.Find(page_, y);
    cas::PutTwoD(w, current_, reference_, width_);
    std::swap(reference_, current_);
    aboveKnown_ = true;
    oneDBits_ = -1;
    return false;
  }
  // What the row just put would cost in one dimension.
  int OneDBits() const { return oneDBits_ >= 0 ? oneDBits_ : cas::OneDBits(reference_.at.data(), reference_.count, width_); }
  // Row y in one dimension; shaped when its shapes were found apart.
  void PutOneD(BitWriter& out, int y, bool shaped) {
    if (shaped) {
      PutShapedOneD(out, page_.Shapes(y), width_);
      return;
    }
    current_.Find(page_, y);
    BitWriter w = out;
    EncodeOneD(w, current_.at.data(), current_.count, width_);
    out = w;
  }

 private:
  const PageChanges& page_;
  int width_;
  Changes reference_, current_;  // a white row above the first: T.6 codes the first row against one
  bool aboveKnown_ = true;       // reference_ holds the row above
  int oneDBits_ = -1;            // of the row just put from shapes
  std::span<const ShapePlace> band_;  // the shapes of the last row put from shapes
  bool bandApart_ = false;            // and whether they keep apart in all its rows
};

// Modified Huffman (an EOL before each row) or modified modified READ.
void EncodeRows(BitWriter& w, const PageChanges& page, FaxCoding coding) {
  const int width = page.Width();
  RowCoder rows(page);
  for (int y = 0; y < page.Height(); ++y) {
    w.Reserve(width);
    if (coding == FaxCoding::kT4OneD) {
      w.Put(kEol);
      rows.PutOneD(w, y, false);
    } else {
      rows.PutTwoD(w, y);
    }
  }
}

// T.4 wants the first row and then at least every kT4RowsPerOneD-th row
// coded one-dimensionally; which rows is the coder's choice. Given what
// each row costs more in one dimension than in two, this is the choice
// that costs least: the one-dimensional rows fall where a row has few
// changes, between lines of text or at the top and foot of letters.
std::vector<bool> OneDimensionalRows(const std::vector<int>& extra) {
  const std::size_t rows = extra.size();
  std::vector<bool> oneD(rows);
  if (rows == 0) return oneD;
  constexpr long kNever = std::numeric_limits<long>::max();
  // cost[s]: the least extra cost so far with s rows coded two-dimensionally
  // since the last one-dimensional row; above[y] the s of row y - 1 when row y
  // is one-dimensional.
  std::array<long, kT4RowsPerOneD> cost;
  cost.fill(kNever);
  cost[0] = extra[0];
  std::vector<std::uint8_t> above(rows);
  for (std::size_t y = 1; y < rows; ++y) {
    const auto best = std::min_element(cost.begin(), cost.end());
    above[y] = static_cast<std::uint8_t>(best - cost.begin());
    const long oneDCost = *best + extra[y];
    std::copy_backward(cost.begin(), cost.end() - 1, cost.end());
    cost[0] = oneDCost;
  }
  std::size_t s = static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
  for (std::size_t y = rows; y-- > 0;) {
    oneD[y] = s == 0;
    s = s == 0 ? above[y] : s - 1;
  }
  return oneD;
}

// Rows coded ahead of being put down, one after the other, with where
// each begins.
struct CodedRows {
  explicit CodedRows(int rows) : start(static_cast<std::size_t>(rows) + 1) {}
  std::size_t Bits(int y) const { return start[static_cast<std::size_t>(y) + 1] - start[static_cast<std::size_t>(y)]; }
  void CopyTo(BitWriter& out, int y) const {
    BitWriter w = out;
    w.PutCopy(bits, start[static_cast<std::size_t>(y)], Bits(y));
    out = w;
  }
  std::vector<std::uint8_t> bits;
  std::vector<std::size_t> start;
};

// Modified READ: every row is coded ahead in two dimensions and what it
// would cost in one counted; then each row is put down the way chosen.
void EncodeModifiedRead(BitWriter& w, const PageChanges& page) {
  const int width = page.Width(), rows = page.Height();
  CodedRows twoDRows(rows);
  std::vector<int> extra(static_cast<std::size_t>(rows));
  std::vector<bool> shaped(static_cast<std::size_t>(rows));
  RowCoder coder(page);
  twoDRows.bits.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(width) / 64);  // a page of text's worth
  {
    BitWriter twoD(twoDRows.bits);
    for (int y = 0; y < rows; ++y) {
      const auto row = static_cast<std::size_t>(y);
      twoD.Reserve(width);
      twoDRows.start[row] = twoD.Bits();
      shaped[row] = coder.PutTwoD<true>(twoD, y);
      extra[row] = coder.OneDBits() - static_cast<int>(twoD.Bits() - twoDRows.start[row]);
    }
    twoDRows.start.back() = twoD.Bits();
    twoD.Finish();
  }
  twoDRows.bits.resize(twoDRows.bits.size() + 8);  // PutCopy reads a word at a time
  const std::vector<bool> oneD = OneDimensionalRows(extra);
  std::size_t bits = 0;
  for (int y = 0; y < rows; ++y) bits += 13 + twoDRows.Bits(y) + (oneD[static_cast<std::size_t>(y)] ? extra[static_cast<std::size_t>(y)] : 0);
  w.Expect(bits / 8);
  for (int y = 0; y < rows; ++y) {
    const bool oneDRow = oneD[static_cast<std::size_t>(y)];
    w.Reserve(width);
    w.Put(kEol);
    w.Put(oneDRow ? 1 : 0, 1);
    if (oneDRow)
      coder.PutOneD(w, y, shaped[static_cast<std::size_t>(y)]);
    else
      twoDRows.CopyTo(w, y);
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeFaxPage(const PageChanges& page, FaxCoding coding) {
  std::vector<std::uint8_t> out;
  BitWriter w(out);
  if (coding == FaxCoding::kT4TwoD)
    EncodeModifiedRead(w, page);
  else
    EncodeRows(w, page, coding);
  w.Reserve(page.Width());
  const int ends = coding == FaxCoding::kT6 ? 2 : 6;  // EOFB, or RTC
  for (int i = 0; i < ends; ++i) {
    w.Put(kEol);
    if (coding == FaxCoding::kT4TwoD) w.Put({1, 1});
  }
  w.Finish();
  return out;
}

}  // namespace cas
