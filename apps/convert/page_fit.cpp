#include "apps/convert/page_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/cas/pcx.h"

namespace convert {

FaxFit FitToFax(double width, double height) {
  const double scale = std::min(cas::kFaxWidth / (width * kFaxXDpi), cas::kFineRows / (height * kFaxYDpi));
  FaxFit fit;
  fit.xDpi = kFaxXDpi * scale;
  fit.yDpi = kFaxYDpi * scale;
  fit.width = std::clamp(static_cast<int>(std::lround(width * fit.xDpi)), 1, cas::kFaxWidth);
  fit.height = std::clamp(static_cast<int>(std::lround(height * fit.yDpi)), 1, cas::kFineRows);
  return fit;
}

GrayImage OnFaxWidth(const GrayImage& picture) {
  if (picture.width == cas::kFaxWidth) return picture;
  GrayImage page(cas::kFaxWidth, picture.height);
  const int shift = (cas::kFaxWidth - picture.width) / 2;  // negative: cut
  const int from = std::max(0, -shift), to = std::max(0, shift);
  const int count = std::min(picture.width - from, cas::kFaxWidth - to);
  for (int y = 0; y < picture.height; ++y) std::memcpy(page.Row(y) + to, picture.Row(y) + from, count);
  return page;
}

}  // namespace convert
