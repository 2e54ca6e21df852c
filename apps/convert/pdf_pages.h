#pragma once
// PDF documents, rendered with poppler straight at the fax page's size.
#include <filesystem>

#include "apps/convert/fax_page.h"

namespace convert {

// Each page fitted to the fax page (a landscape page turned upright), text
// and drawings rendered without smoothing so that they stay crisp when cut
// to black and white. Pages are rendered on several threads at once.
Conversion PdfPages(const std::filesystem::path& file, const ConvertOptions& options);

}  // namespace convert
