/*
 * Draws the pages of a call on demand, from a document plan or as a simulated station's pages.
 * drawn_ decides which: above zero it is the page count and Draw uses ReceivedPage, otherwise the
 * plan answers. No page is kept, so asking twice draws twice.
 */
#include "platform/cas/pages/outgoing_pages.h"

#include <algorithm>
#include <utility>

#include "platform/cas/pages/page_length.h"
#include "platform/cas/pages/text_page.h"

namespace cas {

namespace {

// A drawn page of normal resolution, its rows doubled for the fine line.
Bitmap Fine(const Bitmap& normal) {
  Bitmap page(normal.Width(), normal.Height() * 2);
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < normal.Width(); ++x)
      if (normal.Black(x, y / 2)) page.SetBlack(x, y);
  return page;
}

}  // namespace

OutgoingPages::OutgoingPages(DocumentPlan plan, int linesPerPage, const std::filesystem::path& fontFile,
                             std::optional<PageHeader> header)
    : plan_(std::move(plan)), linesPerPage_(linesPerPage), font_(PageFont(fontFile, linesPerPage)),
      header_(std::move(header)) {}

OutgoingPages::OutgoingPages(int count, int linesPerPage, const std::filesystem::path& fontFile,
                             std::optional<PageHeader> header)
    : OutgoingPages(DocumentPlan{}, linesPerPage, fontFile, std::move(header)) {
  // At least 1, because 0 would select the plan, which is empty here.
  drawn_ = std::max(count, 1);
}

int OutgoingPages::Count() const { return drawn_ > 0 ? drawn_ : static_cast<int>(plan_.pages.size()); }

int OutgoingPages::FileIndex(int index) const {
  // Drawn pages and indexes out of range count as the first document.
  if (drawn_ > 0 || index < 0 || index >= Count()) return 0;
  return plan_.pages[static_cast<std::size_t>(index)].fileIndex;
}

std::optional<Bitmap> OutgoingPages::Draw(int index) const {
  // ReceivedPage numbers pages from 1 and draws them at normal resolution, hence index + 1 and
  // Fine.
  std::optional<Bitmap> page = drawn_ > 0 ? std::optional<Bitmap>(Fine(ReceivedPage(index + 1)))
                                          : DrawPlannedPage(plan_, index, linesPerPage_, font_.get());
  if (page && header_) return UnderHeader(PageHeaderBand(*header_, index + 1, Count(), font_.get()), *page);
  return page;
}

}  // namespace cas
