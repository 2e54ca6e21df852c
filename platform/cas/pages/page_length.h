#pragma once
// A page and the length of a fax page (kFineRows at fine resolution): the
// header line goes above the content, never over it, and a page longer
// than a fax page goes on as many as it needs.
#include <vector>

#include "platform/cas/pages/page_header.h"
#include "platform/cas/pages/pcx.h"

namespace cas {

// What a fax page holds below its header band.
inline constexpr int kRowsUnderHeader = kFineRows - kHeaderRows;

struct RowSpan {
  int first = 0, count = 0;
};

// The rows of a page of rows rows (fine, or normal ones, which count
// double) that each fax page takes: the whole page when it is no longer
// than a fax page (it fits under the header as UnderHeader says), else
// pieces of kRowsUnderHeader fine rows, the last one the rest.
std::vector<RowSpan> PagePieces(int rows, bool fine = true);

// The page as it goes on the line: the band, then the content. The page
// grows by the band up to kFineRows; a content too long for both gives the
// band its blank top rows, and past those is scaled down to the rows left.
Bitmap UnderHeader(const Bitmap& band, const Bitmap& content);

// Rows [span.first, span.first + span.count) of a page.
Bitmap RowsOf(const Bitmap& page, RowSpan span);

}  // namespace cas
