#pragma once
// Any document `rixo send` takes, turned into fax pages: PDF, PostScript,
// PNG, JPEG, TIFF (Class F pages as they are), bilevel PCX and text.
#include <filesystem>
#include <string>

#include "apps/convert/document_kind.h"
#include "apps/convert/fax_page.h"

namespace convert {

// Each page to take as it is made, so that a long document never lies in
// memory whole. The error, when there is one, completes a sentence that
// begins with the file's name: "is not a kind of file that can be faxed";
// empty when every page was taken.
std::string ConvertDocument(const std::filesystem::path& file, const ConvertOptions& options, const PageTaker& take);

// Every page at once.
Conversion ConvertDocument(const std::filesystem::path& file, const ConvertOptions& options = {});

}  // namespace convert
