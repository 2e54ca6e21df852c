/*
 * Sets the header as a line of 80 columns with the page number flush right, and renders it as a
 * bitmap band.
 */
#include "platform/cas/pages/page_header.h"

#include <cstdio>

#include "platform/cas/pages/text_page.h"

namespace cas {

std::string PageHeaderLine(const PageHeader& header, int page, int pages) {
  char when[32];
  std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d", header.when.day, header.when.month, header.when.year,
                header.when.hour, header.when.minute);
  std::string line = std::string(when) + "  " + header.faxIdentification + "  " + header.senderName;
  const std::string number = "Page " + std::to_string(page) + "/" + std::to_string(pages);
  constexpr std::size_t kColumns = 80;
  // The names give way, never the page number: beside "Page 1/3", 8 characters, the left part is
  // cut to 70, which leaves two spaces between.
  if (line.size() + 2 + number.size() > kColumns) line.resize(kColumns - 2 - number.size());
  line.append(kColumns - line.size() - number.size(), ' ');
  return line + number;
}

Bitmap PageHeaderBand(const PageHeader& header, int page, int pages, const TextFont* font) {
  return RenderTextLine(PageHeaderLine(header, page, pages), kHeaderRows, font);
}

}  // namespace cas
