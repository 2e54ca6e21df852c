#pragma once
// Text beyond code page 437 set here, into pictures of pages laid out as the
// driver lays out its own text pages (80 columns, its cells and line pitch,
// its font), each character in the first installed font that has it.
// Box-drawing characters are drawn across their whole cells, so that their
// lines join from line to line and cell to cell; a character no font has is
// a box, and named once.
#include <string>
#include <string_view>

#include "apps/convert/fax_page.h"

namespace convert {

// Whether a UTF-8 text needs this: a character code page 437 lacks, or box
// drawing, which the driver's font leaves in pieces between lines.
bool NeedsOwnSetting(std::string_view utf8);

// The error, or empty when every page was taken.
std::string SetUnicodeText(std::string_view utf8, const ConvertOptions& options, const PageTaker& take);

}  // namespace convert
