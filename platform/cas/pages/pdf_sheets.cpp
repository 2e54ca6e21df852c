// Builds a PDF in memory, one page per sheet in the order given, then writes it to the caller's
// open stream. Each image is wrapped as it stands in a stream naming the CCITT filter, so the
// pixel counts given must match the coded data. QPDF reports failure by throwing, which becomes a
// false return.
#define POINTERHOLDER_TRANSITION 4  // QPDF without its old pointer type
#include "platform/cas/pages/pdf_sheets.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace cas {

namespace {

QPDFObjectHandle SheetImage(QPDF& pdf, const PdfSheet& sheet) {
  const std::string width = std::to_string(sheet.columns), height = std::to_string(sheet.rows);
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
  // One-bit DeviceGray needs no inversion: the filter by default gives black as 0, which is black
  // in gray.
  image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " + width + " /Height " +
                                            height + " /ColorSpace /DeviceGray /BitsPerComponent 1 >>"));
  // The coded rows go in as they are: CCITT data is not re-coded on writing.
  image.replaceStreamData(sheet.t6, QPDFObjectHandle::newName("/CCITTFaxDecode"),
                          QPDFObjectHandle::parse("<< /K -1 /Columns " + width + " /Rows " + height + " >>"));
  return image;
}

void AddSheet(QPDF& pdf, const PdfSheet& sheet) {
  const std::string& w = sheet.width;
  const std::string& h = sheet.height;
  QPDFObjectHandle page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << >> >> >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", SheetImage(pdf, sheet));
  // An image fills a unit square, so the matrix stretches it over the sheet: 595 by 842 gives "595
  // 0 0 842 0 0 cm", whatever the pixel counts.
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n"));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
}

}  // namespace

bool WritePdfSheets(std::FILE* out, const std::vector<PdfSheet>& sheets, const PdfInfo& info) {
  try {
    QPDF pdf;
    pdf.emptyPDF();
    for (const PdfSheet& sheet : sheets) AddSheet(pdf, sheet);
    QPDFObjectHandle dictionary = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    dictionary.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.title));
    if (!info.author.empty()) dictionary.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.author));
    if (!info.creationDate.empty())
      dictionary.replaceKey("/CreationDate", QPDFObjectHandle::newString(info.creationDate));
    pdf.getTrailer().replaceKey("/Info", dictionary);
    QPDFWriter writer(pdf);
    writer.setOutputFile("inbox", out, false);
    writer.setDeterministicID(true);
    writer.write();
    // Buffered bytes may fail only when flushed, as on a full disk.
    return std::fflush(out) == 0 && !std::ferror(out);
  } catch (const std::exception&) {
    // Part of the document may already be in the stream.
    return false;
  }
}

}  // namespace cas
