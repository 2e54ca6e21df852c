/*
 * Fits content to the length of a fax page, row by row. PagePieces divides a long page into spans,
 * RowsOf cuts one out, and UnderHeader puts a header band above the content. Rows are ORed onto
 * new white bitmaps, cut to the narrower width.
 */
#include "platform/cas/pages/page_length.h"

#include <algorithm>
#include <cstring>

namespace cas {

namespace {

bool BlankRow(const Bitmap& page, int y) {
  const auto row = page.Row(y);
  return std::all_of(row.begin(), row.end(), [](std::uint8_t b) { return b == 0; });
}

int BlankTopRows(const Bitmap& page, int most) {
  int rows = 0;
  while (rows < most && rows < page.Height() && BlankRow(page, rows)) ++rows;
  return rows;
}

// Row y of to, below its first rows, ORed from the rows of from that fall
// on it: a thin line shrunk stays a line.
void OrRow(Bitmap& to, int y, const Bitmap& from, int fromY) {
  const auto bits = from.Row(fromY);
  to.OrBits(0, y, bits.data(), std::min(from.Width(), to.Width()));
}

}  // namespace

std::vector<RowSpan> PagePieces(int rows, bool fine) {
  const int perRow = fine ? 1 : 2;
  if (rows * perRow <= kFineRows) return {{0, rows}};
  const int piece = kRowsUnderHeader / perRow;
  std::vector<RowSpan> pieces;
  for (int first = 0; first < rows; first += piece) pieces.push_back({first, std::min(piece, rows - first)});
  return pieces;
}

Bitmap UnderHeader(const Bitmap& band, const Bitmap& content) {
  const int room = kFineRows - band.Height();
  // Blank rows go only as far as needed: content 20 rows too long with 50 blank ones on top loses
  // 20; with 5 blank ones it loses those, and scaling takes up the other 15.
  const int skip = BlankTopRows(content, std::max(content.Height() - room, 0));
  const int rows = content.Height() - skip;
  const int placed = std::min(rows, room);
  Bitmap page(content.Width(), band.Height() + placed);
  for (int y = 0; y < band.Height(); ++y) OrRow(page, y, band, y);
  if (placed == rows) {
    for (int y = 0; y < rows; ++y) OrRow(page, band.Height() + y, content, skip + y);
    return page;
  }
  // Each row placed takes the content rows that map onto it.
  for (int y = 0; y < placed; ++y) {
    const int from = skip + static_cast<int>(static_cast<long>(y) * rows / placed);
    // One span ends where the next starts, so no row is dropped: 3 rows onto 2 give row 0 to the
    // first, rows 1 and 2 to the second.
    const int to = skip + static_cast<int>(static_cast<long>(y + 1) * rows / placed);
    for (int source = from; source < to; ++source) OrRow(page, band.Height() + y, content, source);
  }
  return page;
}

Bitmap RowsOf(const Bitmap& page, RowSpan span) {
  // A span that runs past the page yields fewer rows, or none.
  const int first = std::clamp(span.first, 0, page.Height());
  const int count = std::clamp(span.count, 0, page.Height() - first);
  Bitmap part(page.Width(), count);
  for (int y = 0; y < count; ++y) OrRow(part, y, page, first + y);
  return part;
}

}  // namespace cas
