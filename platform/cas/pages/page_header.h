#pragma once
// The line a sending fax machine prints above every page: who sends, when,
// and which page of how many.
#include <string>

#include "platform/cas/pages/pcx.h"
#include "platform/cas/pages/text_font.h"
#include "platform/pc/clock.h"

namespace cas {

inline constexpr int kHeaderRows = 48;  // about 6 mm at fine resolution

struct PageHeader {
  std::string faxIdentification;
  std::string senderName;
  pc::DateTime when;
};

// "22.12.2026 14:05  FAX WORKSTATION  FAX USER ... Page 1/3", 80 columns.
std::string PageHeaderLine(const PageHeader& header, int page, int pages);
// The band of kHeaderRows rows that takes the top of the page (a text
// page's margin).
Bitmap PageHeaderBand(const PageHeader& header, int page, int pages, const TextFont* font);

}  // namespace cas
