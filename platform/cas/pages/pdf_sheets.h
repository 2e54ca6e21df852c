#pragma once
// A PDF of sheets that each show one image already coded for the CCITT
// filter, written through QPDF. Kept to C++17: QPDF's headers do not build as
// C++20 with clang 14 and GCC 12's library, so this file is compiled apart.
#include <cstdio>
#include <string>
#include <vector>

namespace cas {

struct PdfSheet {
  std::string width, height;  // the sheet in points, as PDF numbers
  int columns = 0, rows = 0;  // the image in pixels
  std::string t6;             // the image coded with T.6 (K -1)
};

struct PdfInfo {
  std::string title, author, creationDate;  // empty author or date: left out
};

// Writes the document to an open file, which it leaves open; false when the
// PDF could not be written.
bool WritePdfSheets(std::FILE* out, const std::vector<PdfSheet>& sheets, const PdfInfo& info);

}  // namespace cas
