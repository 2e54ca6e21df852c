#pragma once
// Where a page of any size lands on a fax page: 1728 pixels across at 204
// dpi, at most 2286 rows at 196 dpi. A page is scaled to the fax width, or
// less when its length would then not fit, so that A4 (at its own size) and
// US Letter (to the width) both go whole.
#include "apps/convert/gray_image.h"
#include "platform/cas/pages/pcx.h"

namespace convert {

inline constexpr double kFaxXDpi = 204;
inline constexpr double kFaxYDpi = 196;

struct FaxFit {
  int width = 0;      // pixels across, at most the fax width
  int height = 0;     // rows, at most a fine page's
  double xDpi = 0;    // pixels and rows per unit of the size given
  double yDpi = 0;
};

// For a page width x height in any one unit (inches, points, pixels that are
// square). Both must be positive.
FaxFit FitToFax(double width, double height);
// The same across the fax width, as long as that makes it.
FaxFit FitToFaxWidth(double width, double height);

// A picture longer than this at the fax width is a long one (a receipt, a
// page-long screenshot) and goes on as many fax pages as it needs; a
// shorter one (A4 and Legal) is shrunk onto one page.
inline constexpr int kLongestOnOnePage = cas::kFineRows * 3 / 2;

}  // namespace convert
