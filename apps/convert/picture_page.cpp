#include <algorithm>
#include <cmath>
#include <cstring>

#include "apps/convert/binarize.h"
#include "apps/convert/fax_page.h"
#include "apps/convert/page_fit.h"
#include "platform/cas/pages/page_length.h"

namespace convert {

namespace {

FaxFit PictureFit(const GrayImage& picture) {
  const FaxFit wide = FitToFaxWidth(picture.width, picture.height);
  return wide.height > kLongestOnOnePage ? wide : FitToFax(picture.width, picture.height);
}

// Fax rows [first, first + count) of the picture scaled to width x rows:
// only the picture's rows that fall on them are scaled, a source row more
// each side, so that the rows land where the whole picture's would.
GrayImage ScaledRows(const GrayImage& picture, int width, int rows, int first, int count) {
  const double perRow = static_cast<double>(rows) / picture.height;
  const int from = std::clamp(static_cast<int>(std::floor(first / perRow)) - 1, 0, picture.height - 1);
  const int to = std::clamp(static_cast<int>(std::ceil((first + count) / perRow)) + 1, from + 1, picture.height);
  GrayImage slice(picture.width, to - from);
  std::memcpy(slice.pixels.data(), picture.Row(from), slice.pixels.size());
  const GrayImage scaled = Resample(slice, width, std::max(1, static_cast<int>(std::lround((to - from) * perRow))));
  GrayImage out(width, count);
  const int offset = static_cast<int>(std::lround(first - from * perRow));
  for (int y = 0; y < count; ++y) {
    const int source = std::clamp(offset + y, 0, scaled.height - 1);
    std::memcpy(out.Row(y), scaled.Row(source), static_cast<std::size_t>(width));
  }
  return out;
}

}  // namespace

int PictureFaxPages(const GrayImage& picture) {
  return static_cast<int>(cas::PagePieces(PictureFit(picture).height).size());
}

PicturePage PictureOnFaxPage(const GrayImage& picture, int page) {
  const FaxFit fit = PictureFit(picture);
  const std::vector<cas::RowSpan> pieces = cas::PagePieces(fit.height);
  if (pieces.size() == 1) {
    const GrayImage sized = Resample(picture, fit.width, fit.height);
    return {Binarize(GrayView::Of(sized), cas::kFaxWidth), 196};
  }
  // A long picture is scaled a page at a time, so that it is never held
  // whole at the fax width.
  const cas::RowSpan piece = pieces[static_cast<std::size_t>(std::clamp(page, 0, static_cast<int>(pieces.size()) - 1))];
  const GrayImage sized = ScaledRows(picture, fit.width, fit.height, piece.first, piece.count);
  return {Binarize(GrayView::Of(sized), cas::kFaxWidth), 196};
}

std::vector<PicturePage> FaxPagesOf(PicturePage page) {
  const std::vector<cas::RowSpan> pieces = cas::PagePieces(page.bits.Height(), page.verticalDpi >= 150);
  if (pieces.size() == 1) return {std::move(page)};
  std::vector<PicturePage> pages;
  for (const cas::RowSpan& piece : pieces) pages.push_back({cas::RowsOf(page.bits, piece), page.verticalDpi});
  return pages;
}

}  // namespace convert
