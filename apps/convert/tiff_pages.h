#pragma once
// TIFF files, every page of them. A TIFF Class F page (bilevel, 1728
// pixels across) is taken as it is, at its own resolution; any other page
// is a picture, fitted and made bilevel.
#include <filesystem>

#include "apps/convert/fax_page.h"

namespace convert {

Conversion TiffPages(const std::filesystem::path& file);

}  // namespace convert
