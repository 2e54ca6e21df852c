#include "platform/cas/pages/fax_pdf.h"

#include <cmath>
#include <sstream>

#include "platform/cas/pages/pdf_sheets.h"

namespace cas {

namespace {

constexpr double kHorizontalDpi = 204;

// Cut, not rounded, after six places: a sheet a hair too wide would make a
// renderer at fax resolution add a column.
std::string Number(double value) {
  value = std::floor(value * 1e6) / 1e6;
  std::ostringstream out;
  out.precision(6);
  out << std::fixed << value;
  std::string text = out.str();
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

PdfSheet Sheet(const CodedFaxPage& page) {
  return {Number(page.width * 72.0 / kHorizontalDpi), Number(page.height * 72.0 / page.verticalDpi), page.width,
          page.height, std::string(page.t6.begin(), page.t6.end())};
}

// PDF dates: D:YYYYMMDDHHmmSS from the TIFF's "YYYY:MM:DD HH:MM:SS".
std::string PdfDate(const std::string& tiffDate) {
  std::string digits;
  for (char c : tiffDate)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits.size() == 14 ? "D:" + digits : "";
}

}  // namespace

bool WriteFaxPdf(std::FILE* out, const CodedFax& fax, const std::string& title) {
  std::vector<PdfSheet> sheets;
  for (const CodedFaxPage& page : fax.pages) sheets.push_back(Sheet(page));
  return WritePdfSheets(out, sheets, {title, fax.senderIdent, PdfDate(fax.dateTime)});
}

}  // namespace cas
