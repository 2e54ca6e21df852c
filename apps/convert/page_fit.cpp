/*
 * Fits a page by one common scale on both axes, so that its proportions hold although fax pixels
 * are not square.
 */
#include "apps/convert/page_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/cas/pages/pcx.h"

namespace convert {

FaxFit FitToFax(double width, double height) {
  // US Letter, 8.5 x 11 inches: the width asks for 1728 / 1734 = 0.9965, the length would allow
  // 1.06; the smaller gives 1728 x 2149.
  const double scale = std::min(cas::kFaxWidth / (width * kFaxXDpi), cas::kFineRows / (height * kFaxYDpi));
  FaxFit fit;
  fit.xDpi = kFaxXDpi * scale;
  fit.yDpi = kFaxYDpi * scale;
  fit.width = std::clamp(static_cast<int>(std::lround(width * fit.xDpi)), 1, cas::kFaxWidth);
  fit.height = std::clamp(static_cast<int>(std::lround(height * fit.yDpi)), 1, cas::kFineRows);
  return fit;
}

FaxFit FitToFaxWidth(double width, double height) {
  const double scale = cas::kFaxWidth / (width * kFaxXDpi);
  FaxFit fit;
  fit.xDpi = kFaxXDpi * scale;
  fit.yDpi = kFaxYDpi * scale;
  fit.width = cas::kFaxWidth;
  // Not capped at a fax page's rows; a very flat picture still gets one row.
  fit.height = std::max(static_cast<int>(std::lround(height * fit.yDpi)), 1);
  return fit;
}

}  // namespace convert
