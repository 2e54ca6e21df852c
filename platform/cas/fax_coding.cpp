#include "platform/cas/fax_coding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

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
// need so that a code word costs a shift and an add.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  ~BitWriter() { out_.resize(used_); }
  // Room for a row's worth of code words (no row needs more than 2 x 14
  // bits per pixel plus its end-of-line marks).
  void Reserve(int width) {
    const std::size_t need = used_ + static_cast<std::size_t>(width) * 4 + 64;
    if (out_.size() < need) out_.resize(std::max(need, out_.size() * 2));
  }
  void Put(Code c) { Put(c.bits, c.length); }
  // Up to 32 bits, the last of them in the lowest bit of bits.
  void Put(std::uint32_t bits, int length) {
    acc_ = acc_ << length | bits;
    count_ += length;
    if (count_ >= 32) {
      count_ -= 32;
      const auto word = static_cast<std::uint32_t>(acc_ >> count_);
      std::uint8_t* at = out_.data() + used_;
      at[0] = static_cast<std::uint8_t>(word >> 24);
      at[1] = static_cast<std::uint8_t>(word >> 16);
      at[2] = static_cast<std::uint8_t>(word >> 8);
      at[3] = static_cast<std::uint8_t>(word);
      used_ += 4;
    }
  }
  // n one-bits: n vertical-mode V0 codes.
  void PutOnes(int n) {
    for (; n > 16; n -= 16) Put(0xFFFF, 16);
    Put((1u << n) - 1, n);
  }
  // count bits of coded, from its bit from on (first bit in a byte's top
  // bit); coded ends in at least four bytes past them.
  void PutCopy(const std::vector<std::uint8_t>& coded, std::size_t from, std::size_t count) {
    for (; count > 0; from += 24) {
      const std::uint8_t* at = coded.data() + from / 8;
      const std::uint32_t word = std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
      const int take = static_cast<int>(std::min<std::size_t>(count, 24));
      Put(word << (from % 8) >> (32 - take), take);
      count -= static_cast<std::size_t>(take);
    }
  }
  std::size_t Bits() const { return used_ * 8 + static_cast<std::size_t>(count_); }
  void Flush() {
    while (count_ >= 8) {
      count_ -= 8;
      out_[used_++] = static_cast<std::uint8_t>(acc_ >> count_);
    }
    if (count_ > 0) out_[used_++] = static_cast<std::uint8_t>(acc_ << (8 - count_));
    count_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t used_ = 0;
  std::uint64_t acc_ = 0;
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

void PutRun(BitWriter& w, int run, bool black) {
  for (; run > kMostRun; run -= kMostRun) w.Put(kSharedMakeUp[12]);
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

// Modified READ: the coding row's changes a against the reference row's b.
void EncodeTwoD(BitWriter& w, const int* a, const int* b, int width) {
  int a0 = -1;
  bool black = false;  // the colour of the run at a0
  std::size_t ia = 0;  // a[ia] is a1, the first change right of a0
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
      w.Put(kPass);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      w.Put(kVertical[a1 - b1 + 3]);
      a0 = a1;
      black = !black;
      ++ia;
    } else {
      const int a2 = a[ia + 1];
      w.Put(kHorizontal);
      PutRun(w, a1 - std::max(a0, 0), black);
      PutRun(w, a2 - a1, !black);
      a0 = a2;
      ia += 2;
    }
  }
}

}  // namespace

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

// A row against the row above: the same row again is a V0 for each change
// and one for the end.
void PutTwoD(BitWriter& w, const Changes& current, const Changes& reference, int width) {
  if (current == reference)
    w.PutOnes(current.count + 1);
  else
    EncodeTwoD(w, current.at.data(), reference.at.data(), width);
}

// Modified Huffman (an EOL before each row) or modified modified READ.
void EncodeRows(BitWriter& w, const PageChanges& page, FaxCoding coding) {
  const int width = page.Width();
  Changes reference(width), current(width);  // a white row: T.6 codes the first row against one
  for (int y = 0; y < page.Height(); ++y) {
    w.Reserve(width);
    current.Find(page, y);
    if (coding == FaxCoding::kT4OneD) {
      w.Put(kEol);
      EncodeOneD(w, current.at.data(), current.count, width);
    } else {
      PutTwoD(w, current, reference, width);
    }
    std::swap(reference, current);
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
  void CopyTo(BitWriter& w, int y) const { w.PutCopy(bits, start[static_cast<std::size_t>(y)], Bits(y)); }
  std::vector<std::uint8_t> bits;
  std::vector<std::size_t> start;
};

// Modified READ: every row is coded ahead in two dimensions and what it
// would cost in one counted; then each row is put down the way chosen.
void EncodeModifiedRead(BitWriter& w, const PageChanges& page) {
  const int width = page.Width(), rows = page.Height();
  CodedRows twoDRows(rows);
  std::vector<int> extra(static_cast<std::size_t>(rows));
  {
    BitWriter twoD(twoDRows.bits);
    Changes reference(width), current(width);
    for (int y = 0; y < rows; ++y) {
      const auto row = static_cast<std::size_t>(y);
      twoD.Reserve(width);
      current.Find(page, y);
      twoDRows.start[row] = twoD.Bits();
      PutTwoD(twoD, current, reference, width);
      extra[row] = OneDBits(current.at.data(), current.count, width) - static_cast<int>(twoD.Bits() - twoDRows.start[row]);
      std::swap(reference, current);
    }
    twoDRows.start.back() = twoD.Bits();
    twoD.Flush();
  }
  twoDRows.bits.resize(twoDRows.bits.size() + 4);  // PutCopy reads a word at a time
  const std::vector<bool> oneD = OneDimensionalRows(extra);
  Changes current(width);
  for (int y = 0; y < rows; ++y) {
    const bool oneDRow = oneD[static_cast<std::size_t>(y)];
    w.Reserve(width);
    w.Put(kEol);
    w.Put(oneDRow ? 1 : 0, 1);
    if (oneDRow) {
      current.Find(page, y);
      EncodeOneD(w, current.at.data(), current.count, width);
    } else {
      twoDRows.CopyTo(w, y);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeFaxPage(const PageChanges& page, FaxCoding coding) {
  std::vector<std::uint8_t> out;
  {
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
    w.Flush();
  }
  return out;
}

}  // namespace cas
