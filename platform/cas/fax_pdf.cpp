// Turns a fax document's bitmaps into a PDF, one page per bitmap, written to a stream the caller
// has opened. Each bitmap is coded as T.6 and embedded as the single image filling its page, whose
// size in points follows from the pixel counts and the resolution. Sender and date go into the
// document information when usable. Any exception on the way ends as a false result.
#define POINTERHOLDER_TRANSITION 4  // QPDF without its old pointer type
#include "platform/cas/fax_pdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>
#include <sstream>

#include "platform/cas/fax_coding.h"

namespace cas {

namespace {

constexpr double kHorizontalDpi = 204;

// Cut, not rounded, after six places: a sheet a hair too wide would make a
// renderer at fax resolution add a column.
std::string Number(double value) {
  // 1728 pixels at 204 dpi are 609.88235294 points: cut to 609.882352, where rounding would give
  // 609.882353.
  value = std::floor(value * 1e6) / 1e6;
  std::ostringstream out;
  out.precision(6);
  out << std::fixed << value;
  std::string text = out.str();
  // The point stops the stripping, so "100.000000" becomes "100." and then "100", keeping its own
  // zeros.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

QPDFObjectHandle PageImage(QPDF& pdf, const Bitmap& page) {
  // T.6 here must agree with /K -1 in the decode parameters below; change both or neither.
  const std::vector<std::uint8_t> coded = EncodeFaxPage(page, FaxCoding::kT6);
  const std::string width = std::to_string(page.Width()), height = std::to_string(page.Height());
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
  image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " + width + " /Height " +
                                            height + " /ColorSpace /DeviceGray /BitsPerComponent 1 >>"));
  // The coded rows go in as they are: CCITT data is not re-coded on writing.
  image.replaceStreamData(std::string(coded.begin(), coded.end()), QPDFObjectHandle::newName("/CCITTFaxDecode"),
                          QPDFObjectHandle::parse("<< /K -1 /Columns " + width + " /Rows " + height + " >>"));
  return image;
}

void AddPage(QPDF& pdf, const Bitmap& bitmap, int verticalDpi) {
  const std::string w = Number(bitmap.Width() * 72.0 / kHorizontalDpi);
  const std::string h = Number(bitmap.Height() * 72.0 / verticalDpi);
  QPDFObjectHandle page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + w + " " + h + "] /Resources << /XObject << >> >> >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", PageImage(pdf, bitmap));
  // An image is drawn in a unit square, so the matrix stretches it to the full page.
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n"));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
}

// PDF dates: D:YYYYMMDDHHmmSS from the TIFF's "YYYY:MM:DD HH:MM:SS".
std::string PdfDate(const std::string& tiffDate) {
  std::string digits;
  for (char c : tiffDate)
    if (c >= '0' && c <= '9') digits.push_back(c);
  // Anything but 14 digits gives an empty string, and the caller then leaves out /CreationDate.
  return digits.size() == 14 ? "D:" + digits : "";
}

}  // namespace

bool WriteFaxPdf(std::FILE* out, const FaxDocument& document, const std::string& title) {
  try {
    QPDF pdf;
    pdf.emptyPDF();
    // A page without its own entry in verticalDpi is taken as 196 dpi.
    for (std::size_t i = 0; i < document.pages.size(); ++i)
      AddPage(pdf, document.pages[i], i < document.verticalDpi.size() ? document.verticalDpi[i] : 196);
    QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    if (!document.senderIdent.empty())
      info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(document.senderIdent));
    if (const std::string date = PdfDate(document.dateTime); !date.empty())
      info.replaceKey("/CreationDate", QPDFObjectHandle::newString(date));
    pdf.getTrailer().replaceKey("/Info", info);
    QPDFWriter writer(pdf);
    // The name only labels error messages; false leaves closing the stream to the caller.
    writer.setOutputFile("inbox", out, false);
    writer.setDeterministicID(true);
    writer.write();
    // Flushing brings out late write errors, such as a full disk.
    return std::fflush(out) == 0 && !std::ferror(out);
  } catch (const std::exception&) {
    // Part of the PDF may already be in the stream by now.
    return false;
  }
}

}  // namespace cas
