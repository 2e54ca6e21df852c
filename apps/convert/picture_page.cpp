/*
 * Fits a picture by its pixel counts, taking the pixels as square, resamples it to that size and
 * binarizes the result.
 */
#include "apps/convert/binarize.h"
#include "apps/convert/fax_page.h"
#include "apps/convert/page_fit.h"

namespace convert {

PicturePage PictureOnFaxPage(const GrayImage& picture) {
  const FaxFit fit = FitToFax(picture.width, picture.height);
  const GrayImage sized = Resample(picture, fit.width, fit.height);
  return {Binarize(GrayView::Of(sized), cas::kFaxWidth), 196};
}

}  // namespace convert
