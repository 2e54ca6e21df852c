#include "apps/convert/binarize.h"
#include "apps/convert/fax_page.h"
#include "apps/convert/page_fit.h"

namespace convert {

PicturePage PictureOnFaxPage(const GrayImage& picture) {
  const FaxFit fit = FitToFax(picture.width, picture.height);
  return {Binarize(OnFaxWidth(Resample(picture, fit.width, fit.height))), 196};
}

}  // namespace convert
