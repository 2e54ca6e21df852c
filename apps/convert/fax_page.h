#pragma once
// The pages a document becomes: bilevel pictures, written as .PCX pages,
// and pages of text, written as .PAG pages that the fax driver sets itself.
#include <string>
#include <variant>
#include <vector>

#include "apps/convert/gray_image.h"
#include "platform/cas/pages/pcx.h"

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

struct ConvertOptions {
  int linesPerPage = 60;  // of a text page, as the driver's lines-per-page
  int threads = 0;        // a PDF's parts rendered at once; 0: as many as the machine has cores, up to 4
};

// A picture of any size on a fax page: fitted, widened to the fax width and
// made bilevel.
PicturePage PictureOnFaxPage(const GrayImage& picture);

}  // namespace convert
