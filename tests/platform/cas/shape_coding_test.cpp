// Pages set from shapes, coded a shape at a time: the same codes as their
// pixels make, however close the shapes stand.
#include <gtest/gtest.h>

#include <random>

#include "platform/cas/pages/fax_coding.h"

namespace cas {
namespace {

// A shape of random ink, with the changes of each of its rows.
struct RandomShape {
  RandomShape(std::mt19937& random, int mostRows) : rows(1 + static_cast<int>(random() % mostRows)) {
    const int width = 1 + static_cast<int>(random() % 14);
    const unsigned density = random() % 3;  // sparse, even or dense
    edgeStart.push_back(0);
    for (int r = 0; r < rows; ++r) {
      std::vector<bool> row(static_cast<std::size_t>(width));
      const bool solid = random() % 5 == 0;  // a full row: long runs, changes at both ends
      for (std::size_t x = 0; x < row.size(); ++x) row[x] = solid || random() % 4 < density + 1;
      bool black = false;
      for (int x = 0; x <= width; ++x) {
        const bool pixel = x < width && row[static_cast<std::size_t>(x)];
        if (pixel != black) edges.push_back(static_cast<std::uint16_t>(x));
        black = pixel;
      }
      bits.push_back(row);
      edgeStart.push_back(static_cast<std::uint16_t>(edges.size()));
    }
    code = ShapeCode(edges, edgeStart);
  }
  int rows;
  std::vector<std::vector<bool>> bits;
  std::vector<std::uint16_t> edges;
  std::vector<std::uint16_t> edgeStart;
  ShapeCode code;
};

// Bands of shapes side by side, each a random gap from the last: touching
// (their changes meet), a pixel apart, or up to a few more, where their
// codes depend on each other. Bands of a few shapes (few) are often apart
// as a whole, some of them only just. Some shapes reach the foot of their
// band.
class ShapesPage : public PageChanges {
 public:
  ShapesPage(int width, int bands, int pitch, unsigned seed, bool few)
      : drawn_(width, bands * pitch), pitch_(pitch) {
    std::mt19937 random(seed);
    for (int i = 0; i < 40; ++i) shapes_.emplace_back(random, pitch);
    bands_.resize(static_cast<std::size_t>(bands));
    reachesFoot_.resize(bands_.size());
    for (std::size_t n = 0; n < bands_.size(); ++n) {
      for (int left = static_cast<int>(random() % 3), placed = 0; !few || placed < 3; ++placed) {
        const RandomShape& s = shapes_[random() % shapes_.size()];
        const int shapeWidth = s.bits[0].size() > 0 ? static_cast<int>(s.bits[0].size()) : 1;
        if (left + shapeWidth >= width) break;
        const int top = static_cast<int>(random() % static_cast<unsigned>(pitch - s.rows + 1));
        bands_[n].emplace_back(left, top, s.code);
        reachesFoot_[n] = reachesFoot_[n] || top + s.rows == pitch;
        for (int r = 0; r < s.rows; ++r)
          for (int x = 0; x < shapeWidth; ++x)
            if (s.bits[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)])
              drawn_.SetBlack(left + x, static_cast<int>(n) * pitch + top + r);
        left += shapeWidth + static_cast<int>(random() % 7);
      }
    }
  }
  int Width() const override { return drawn_.Width(); }
  int Height() const override { return drawn_.Height(); }
  int Find(int y, int* out) const override {
    std::vector<int> changes;
    RowChanges(drawn_, y, changes);
    std::copy(changes.begin(), changes.end(), out);
    return static_cast<int>(changes.size());
  }
  ShapedRow Shapes(int y) const override {
    const std::size_t n = static_cast<std::size_t>(y / pitch_);
    const int row = y % pitch_;
    if (row == 0 && n > 0 && reachesFoot_[n - 1]) return {};
    return {bands_[n], row, true};
  }
  const Bitmap& Drawn() const { return drawn_; }

 private:
  Bitmap drawn_;
  int pitch_;
  std::vector<RandomShape> shapes_;
  std::vector<std::vector<ShapePlace>> bands_;
  std::vector<bool> reachesFoot_;
};

TEST(ShapeCodingTest, ShapesCodeAsTheirPixels) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    const bool few = seed % 4 < 2;
    const ShapesPage page(seed % 2 ? 1728 : 203, few ? 60 : 12, 4 + static_cast<int>(seed % 5) * 3, seed, few);
    for (FaxCoding coding : {FaxCoding::kT4OneD, FaxCoding::kT4TwoD, FaxCoding::kT6}) {
      SCOPED_TRACE(static_cast<int>(coding));
      EXPECT_EQ(EncodeFaxPage(page, coding), EncodeFaxPage(page.Drawn(), coding));
    }
  }
}

}  // namespace
}  // namespace cas
