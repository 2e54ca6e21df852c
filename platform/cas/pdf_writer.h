#pragma once
// The one place that speaks to QPDF: a PDF of image pages whose data is
// already CCITT T.6, written without re-coding. The header and its source
// keep to C++17, whose library QPDF's headers build with under every
// compiler we use (clang 14 cannot read them as C++20).
#include <cstdio>
#include <string>
#include <vector>

namespace cas {

struct PdfImagePage {
  int columns = 0, rows = 0;         // pixels
  std::string width, height;         // the sheet in points, as PDF numbers
  std::string t6;                    // the coded rows
};

struct PdfInfo {
  std::string title, author;         // author: none when empty
  std::string creationDate;          // "D:YYYYMMDDHHmmSS", or empty
};

// Writes the document to an open file, which it leaves open; false when the
// PDF could not be written.
bool WritePdf(std::FILE* out, const std::vector<PdfImagePage>& pages, const PdfInfo& info);

}  // namespace cas
