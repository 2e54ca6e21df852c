/*
 * Scales a grey image in two passes, first across and then down, skipping a pass whose size
 * already fits. For each output position a Tap is worked out once and used for the whole column or
 * row. Shrinking averages the source pixels covered, while enlarging blends the two nearest.
 * Weights are whole numbers in 4096ths, so the pixel loops need no floating point.
 */
#include "apps/convert/gray_image.h"

#include <algorithm>
#include <cmath>

namespace convert {

namespace {

constexpr int kWeightBits = 12;
constexpr int kWeightOne = 1 << kWeightBits;

// The source pixels one output pixel is made of, with weights that add up
// to kWeightOne.
struct Tap {
  int first = 0;
  std::vector<int> weights;
};

std::vector<double> CoverWeights(double from, double to, int first, int last) {
  std::vector<double> weights;
  // Each weight is the length of pixel s, which spans s to s + 1, that lies between from and to.
  // Going from 5 pixels to 2, the first output pixel covers 0 to 2.5 and gets 1, 1 and 0.5.
  for (int s = first; s <= last; ++s) weights.push_back(std::min(to, s + 1.0) - std::max(from, double(s)));
  return weights;
}

Tap MakeTap(int index, int from, int to) {
  const double scale = double(from) / to;
  Tap tap;
  std::vector<double> weights;
  if (scale > 1) {
    const double start = index * scale, end = (index + 1) * scale;
    tap.first = static_cast<int>(start);
    // The upper limit keeps a rounding error in end from reaching past the last source pixel.
    weights = CoverWeights(start, end, tap.first, std::min(from - 1, static_cast<int>(std::ceil(end)) - 1));
  } else {
    // Pixel centres are lined up and held inside the image. From 2 pixels to 4, output 1 falls at
    // 0.25 and takes 3/4 of pixel 0 and 1/4 of pixel 1; output 3 would fall at 1.25, is held at 1
    // and takes pixel 1 alone.
    const double centre = std::clamp((index + 0.5) * scale - 0.5, 0.0, from - 1.0);
    tap.first = static_cast<int>(centre);
    const double fraction = centre - tap.first;
    weights = tap.first + 1 < from ? std::vector<double>{1 - fraction, fraction} : std::vector<double>{1};
  }
  double sum = 0;
  for (double w : weights) sum += w;
  int given = 0;
  // The cast rounds down, so given can fall short of 4096: weights 1, 1 and 0.5 become 1638, 1638
  // and 819, and the missing 1 goes to the first.
  for (double w : weights) given += tap.weights.emplace_back(static_cast<int>(w / sum * kWeightOne));
  // Rounding goes to the heaviest weight, so that white stays white.
  *std::max_element(tap.weights.begin(), tap.weights.end()) += kWeightOne - given;
  return tap;
}

std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps;
  taps.reserve(to);
  for (int i = 0; i < to; ++i) taps.push_back(MakeTap(i, from, to));
  return taps;
}

GrayImage ResampleRows(const GrayImage& image, int width) {
  GrayImage out(width, image.height);
  const std::vector<Tap> taps = Taps(image.width, width);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.Row(y);
    std::uint8_t* row = out.Row(y);
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (std::size_t k = 0; k < taps[x].weights.size(); ++k) sum += taps[x].weights[k] * in[taps[x].first + k];
      // The sum is at most 255 * 4096, which fits an int and shifts back to exactly 255.
      row[x] = static_cast<std::uint8_t>(sum >> kWeightBits);
    }
  }
  return out;
}

GrayImage ResampleColumns(const GrayImage& image, int height) {
  GrayImage out(image.width, height);
  const std::vector<Tap> taps = Taps(image.height, height);
  // One running sum per column lets the source be read row by row; it must be cleared for every
  // output row.
  std::vector<int> sums(image.width);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (std::size_t k = 0; k < taps[y].weights.size(); ++k) {
      const std::uint8_t* in = image.Row(taps[y].first + static_cast<int>(k));
      const int weight = taps[y].weights[k];
      for (int x = 0; x < image.width; ++x) sums[x] += weight * in[x];
    }
    std::uint8_t* row = out.Row(y);
    for (int x = 0; x < image.width; ++x) row[x] = static_cast<std::uint8_t>(sums[x] >> kWeightBits);
  }
  return out;
}

}  // namespace

GrayImage Resample(const GrayImage& image, int width, int height) {
  // An empty source has no pixels to weigh, so the result just has the size asked for, with
  // negative sizes taken as 0.
  if (image.width == 0 || image.height == 0 || width <= 0 || height <= 0) return GrayImage(std::max(width, 0), std::max(height, 0));
  const GrayImage across = image.width == width ? image : ResampleRows(image, width);
  return across.height == height ? across : ResampleColumns(across, height);
}

}  // namespace convert
