// Text as a page's content: a document of the driver's (a .PAG or .TXT
// file a task sends) cut into pages and the first of them set in the
// driver's font, and the same bytes as `rixo send` turns a text file into
// pages. The first byte chooses the lines per page.
#include <cstddef>
#include <cstdint>

#include "apps/convert/text_pages.h"
#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/text_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int linesPerPage = 1 + data[0] % 80;
  const std::vector<std::uint8_t> text(data + 1, data + size);
  const std::vector<cas::TextPage> pages = cas::SplitText(text, linesPerPage);
  static_cast<void>(cas::TextPageBytes(text, linesPerPage));
  if (!pages.empty()) static_cast<void>(cas::RenderTextPage(pages.front().lines, linesPerPage));
  static_cast<void>(convert::TextPages(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), linesPerPage));
  return 0;
}
