#pragma once
// Any document `rixo send` takes, turned into fax pages: PDF, PostScript,
// PNG, JPEG, TIFF (Class F pages as they are), bilevel PCX and text.
#include <filesystem>

#include "apps/convert/document_kind.h"
#include "apps/convert/fax_page.h"

namespace convert {

// The error, when there is one, completes a sentence that begins with the
// file's name: "is not a kind of file that can be faxed".
Conversion ConvertDocument(const std::filesystem::path& file, const ConvertOptions& options = {});

}  // namespace convert
