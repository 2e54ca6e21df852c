#pragma once
// Text documents as pages the fax driver sets in its own font: code page
// 437, lines wrapped to the 80 columns of a fax text page, then split
// into pages the way the driver splits them (lines per page, form feeds).
#include <string_view>

#include "apps/convert/fax_page.h"

namespace convert {

inline constexpr int kTextColumns = 80;

// UTF-8 is turned into code page 437 (characters it lacks become '?': the
// converter sets such a text itself, unicode_text.h);
// bytes that are not UTF-8 are taken as code page 437 already.
Conversion TextPages(std::string_view text, int linesPerPage);

}  // namespace convert
