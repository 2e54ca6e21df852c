#pragma once
// Text set on a fax page in a plain 5x7 dot font, as a fax device prints a
// text document.
#include <string>
#include <vector>

#include "platform/cas/pcx.h"

namespace cas {

// A fine-resolution page (kFaxWidth x kFineRows); lines that do not fit
// across or down are cut. Tabs stop every 8 columns; characters outside
// printable ASCII show as a box.
Bitmap RenderTextPage(const std::vector<std::string>& lines, int linesPerPage);

// Columns a line can show.
int TextColumns();

}  // namespace cas
