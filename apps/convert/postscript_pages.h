#pragma once
// PostScript documents (and EPS), run by ghostscript's library into a PDF
// in a private temporary folder, then rendered as a PDF is.
#include <filesystem>

#include "apps/convert/fax_page.h"

namespace convert {

// Ghostscript runs the program with -dSAFER: it may read fonts and its own
// resources, not the user's files.
Conversion PostScriptPages(const std::filesystem::path& file, const ConvertOptions& options);

}  // namespace convert
