#pragma once
// Where on a page anything may have been drawn, a band of rows at a time:
// the rest of the page is known to be as it was (paper) without looking.
#include <vector>

namespace convert {

class DrawnColumns {
 public:
  DrawnColumns(int width, int height, int band);
  int Band() const { return band_; }
  // Columns from..to of the band of row y; from == to when nothing was drawn there.
  int From(int y) const { return from_[static_cast<std::size_t>(y / band_)]; }
  int To(int y) const { return to_[static_cast<std::size_t>(y / band_)]; }
  // Pixels x0..x1 of rows y0..y1 and a little around them, as far as the page goes.
  void Mark(int x0, int y0, int x1, int y1);
  void MarkAll() { Mark(0, 0, width_, height_); }
  void Clear();

 private:
  int width_, height_, band_;
  std::vector<int> from_, to_;
};

}  // namespace convert
