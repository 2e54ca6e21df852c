// Puts each coded page image on a PDF page of its own and writes the document to an open file.
// WritePdf runs the whole job: AddPage for every image in order, then the information dictionary,
// then the writer. QPDF reports errors by exceptions, which end in WritePdf as a plain false. The
// define has to come before the QPDF headers.
#define POINTERHOLDER_TRANSITION 4  // QPDF without its old pointer type
#include "platform/cas/pdf_writer.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace cas {

namespace {

// Columns and rows appear twice, for the image and for the filter, and both must match the coded
// data, or the rows decode wrongly.
QPDFObjectHandle PageImage(QPDF& pdf, const PdfImagePage& page) {
  const std::string columns = std::to_string(page.columns), rows = std::to_string(page.rows);
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
  image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " + columns + " /Height " +
                                            rows + " /ColorSpace /DeviceGray /BitsPerComponent 1 >>"));
  // The coded rows go in as they are: CCITT data is not re-coded on writing.
  image.replaceStreamData(page.t6, QPDFObjectHandle::newName("/CCITTFaxDecode"),
                          QPDFObjectHandle::parse("<< /K -1 /Columns " + columns + " /Rows " + rows + " >>"));
  return image;
}

void AddPage(QPDF& pdf, const PdfImagePage& image) {
  const std::string& w = image.width;
  const std::string& h = image.height;
  QPDFObjectHandle page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << >> >> >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", PageImage(pdf, image));
  // For a sheet of 595 by 842 points this reads "q 595 0 0 842 0 0 cm /Im0 Do Q": the image scaled
  // to the sheet from its lower left corner.
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n"));
  // False appends the page at the end, which keeps the order of the images.
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
}

}  // namespace

bool WritePdf(std::FILE* out, const std::vector<PdfImagePage>& pages, const PdfInfo& info) {
  try {
    QPDF pdf;
    pdf.emptyPDF();
    for (const PdfImagePage& page : pages) AddPage(pdf, page);
    QPDFObjectHandle dictionary = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    dictionary.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.title));
    if (!info.author.empty()) dictionary.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.author));
    if (!info.creationDate.empty())
      dictionary.replaceKey("/CreationDate", QPDFObjectHandle::newString(info.creationDate));
    pdf.getTrailer().replaceKey("/Info", dictionary);
    QPDFWriter writer(pdf);
    writer.setOutputFile("inbox", out, false);
    // The file's ID is derived from its content rather than from the time.
    writer.setDeterministicID(true);
    writer.write();
    return std::fflush(out) == 0 && !std::ferror(out);
  } catch (const std::exception&) {
    // Part of the document may already be in the file by now, so its content is of no use after
    // false.
    return false;
  }
}

}  // namespace cas
