#pragma once
// TIFF files, every page of them. A TIFF Class F page (bilevel, 1728
// pixels across) is taken as it is, at its own resolution; any other page
// is a picture, fitted and made bilevel.
#include <filesystem>
#include <string>

#include "apps/convert/fax_page.h"

namespace convert {

// Each page as it is read; the error, or empty when every page was taken.
std::string TiffPages(const std::filesystem::path& file, const ConvertLimits& limits, const PageTaker& take);

}  // namespace convert
