#pragma once
// Fax pages as a PDF that keeps them without loss: each page is its image
// coded with T.6, the CCITT filter PDF readers know, on a sheet the size the
// page has at its fax resolution (204 dpi across, 196 or 98 down).
#include <cstdio>
#include <string>

#include "platform/cas/pages/fax_tiff.h"

namespace cas {

// Writes the document to an open file, which it leaves open; false when the
// PDF could not be written.
bool WriteFaxPdf(std::FILE* out, const CodedFax& fax, const std::string& title);

}  // namespace cas
