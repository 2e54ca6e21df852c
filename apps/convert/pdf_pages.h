#pragma once
// PDF documents, rendered by MuPDF's library in this process, a page per
// thread into a buffer each thread reuses: every page fitted to the fax
// page (a landscape page turned upright) in grey at 204 x 196 dpi, text and
// drawings without smoothing so that they stay crisp when cut to black and
// white, then made bilevel. MuPDF runs no JavaScript and opens no other file.
#include <filesystem>
#include <string>

#include "apps/convert/fax_page.h"

namespace convert {

// The error, or empty when every page was taken.
std::string PdfPages(const std::filesystem::path& file, const ConvertOptions& options, const PageTaker& take);

}  // namespace convert
