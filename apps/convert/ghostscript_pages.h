#pragma once
// PDF and PostScript documents, rendered by ghostscript's library in this
// process: every page fitted to the fax page (a landscape page turned
// upright) in grey at 204 x 196 dpi, text and drawings without smoothing,
// so that they stay crisp when cut to black and white. A PDF's pages are
// rendered in up to four runs side by side (ConvertOptions::threads).
#include <filesystem>

#include "apps/convert/fax_page.h"

namespace convert {

// Ghostscript runs the document with -dSAFER: it may read fonts and its own
// resources, not the user's files.
Conversion PdfPages(const std::filesystem::path& file, const ConvertOptions& options);
Conversion PostScriptPages(const std::filesystem::path& file, const ConvertOptions& options);

}  // namespace convert
