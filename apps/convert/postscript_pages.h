#pragma once
// PostScript and EPS documents: ghostscript (-dSAFER: it may read fonts and
// its own resources, not the user's files) turns them into a PDF in a child
// process bounded in memory and in time per page, which is then rendered as
// any PDF is, so that both give the same pages.
#include <filesystem>
#include <string>

#include "apps/convert/fax_page.h"

namespace convert {

// The error, or empty when every page was taken.
std::string PostScriptPages(const std::filesystem::path& file, const ConvertOptions& options, const PageTaker& take);

}  // namespace convert
