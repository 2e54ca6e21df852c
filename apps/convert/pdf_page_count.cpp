/*
 * Has qpdf read the file and list its pages, with its warnings silenced; a standard exception on
 * the way becomes a count of 0.
 */
#include "apps/convert/pdf_page_count.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>

namespace convert {

int PdfPageCount(const std::filesystem::path& file) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(file.c_str());
    return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace convert
