#pragma once
// The pages a document becomes: bilevel pictures, written as .PCX pages,
// and pages of text, written as .PAG pages that the fax driver sets itself.
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "apps/convert/gray_image.h"
#include "platform/cas/pages/pcx.h"
#include "platform/cas/settings/settings.h"

namespace convert {

struct PicturePage {
  cas::Bitmap bits;
  int verticalDpi = 196;  // 98 for a normal-resolution page, which the driver doubles
};

struct TextPage {
  std::string bytes;  // code page 437, each line ending in CR LF
};

using FaxPage = std::variant<PicturePage, TextPage>;

struct Conversion {
  std::vector<FaxPage> pages;
  std::string error;  // why the document gives no pages, e.g. "is not a PDF"; empty when it does
  bool Failed() const { return !error.empty(); }
  static Conversion Failure(std::string why) { return {{}, std::move(why)}; }
};

// Takes each page of a document as it is made, in order; false stops the
// conversion (the taker knows why).
using PageTaker = std::function<bool(FaxPage&&)>;

// What a document may cost, as CAS.INI bounds it.
struct ConvertLimits {
  int mostPages = cas::kDefaultSendPages;  // pages the document may still add to its send
  int sendPages = cas::kDefaultSendPages;  // pages a send takes, for the refusal's words
  int pageSeconds = cas::kDefaultPageSeconds;
  int rendererMegabytes = cas::kDefaultRendererMegabytes;
};

struct ConvertOptions {
  int linesPerPage = 60;  // of a text page, as the driver's lines-per-page
  int threads = 0;        // PDF pages rendered at once; 0: as many as there are idle cores
  ConvertLimits limits;
  std::string password;   // opens an encrypted PDF
  std::filesystem::path fontFile;  // the driver's text font (CAS.INI's font); empty for the machine's
  // Told once of each thing worth a word that does not stop the document:
  // a character no installed font has.
  std::function<void(const std::string&)> note;
};

// Why a document is refused for its pages: "has 600 pages, more than the 500 a send takes".
std::string TooManyPages(const ConvertLimits& limits, int pages, bool atLeast = false);
// "1 second", "30 seconds".
std::string Seconds(int seconds);

// A picture of any size on fax pages, made bilevel: fitted onto one page and
// widened to the fax width, or, when it is long (page_fit.h), across the fax
// width on as many pages as its length needs.
int PictureFaxPages(const GrayImage& picture);
// Page n of them (0 the first).
PicturePage PictureOnFaxPage(const GrayImage& picture, int page = 0);
// A fax page longer than a fax page (a TIFF Class F or PCX page) on the
// pages its length needs, each of them as the driver sends it whole.
std::vector<PicturePage> FaxPagesOf(PicturePage page);

}  // namespace convert
