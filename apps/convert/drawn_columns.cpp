#include "apps/convert/drawn_columns.h"

#include <algorithm>

namespace convert {

namespace {

// How far smoothing or rounding may reach past what a drawing's bounds say.
constexpr int kBoundsSlack = 2;

}  // namespace

DrawnColumns::DrawnColumns(int width, int height, int band)
    : width_(width), height_(height), band_(band), from_(static_cast<std::size_t>((height + band - 1) / band)),
      to_(from_.size()) {}

void DrawnColumns::Mark(int x0, int y0, int x1, int y1) {
  // Bounds from far off the page are taken in before the slack is added.
  x0 = std::max(x0, kBoundsSlack) - kBoundsSlack;
  y0 = std::max(y0, kBoundsSlack) - kBoundsSlack;
  x1 = std::min(x1, width_ - kBoundsSlack) + kBoundsSlack;
  y1 = std::min(y1, height_ - kBoundsSlack) + kBoundsSlack;
  if (x0 >= x1 || y0 >= y1) return;
  for (int b = y0 / band_; b <= (y1 - 1) / band_; ++b) {
    const auto i = static_cast<std::size_t>(b);
    if (from_[i] == to_[i]) from_[i] = x0, to_[i] = x1;
    from_[i] = std::min(from_[i], x0);
    to_[i] = std::max(to_[i], x1);
  }
}

void DrawnColumns::Clear() {
  std::fill(from_.begin(), from_.end(), 0);
  std::fill(to_.begin(), to_.end(), 0);
}

}  // namespace convert
