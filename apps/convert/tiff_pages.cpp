/*
 * Opens a TIFF, counts its pages against the limit, then reads them one after another and gives
 * the resulting fax pages to the taker. A page of fax shape is copied bit by bit and cut into
 * pages; another is decoded to colour, turned grey and fitted page by page. The first error
 * message of libtiff is kept in one string for the whole file and goes into the text returned when
 * opening or reading fails.
 */
#include "apps/convert/tiff_pages.h"

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/convert/image_files.h"

namespace convert {

namespace {

constexpr tmsize_t kMostAllocation = 256 * 1024 * 1024;

// Returning 1 tells libtiff the message is dealt with, so that its global handler stays silent.
// Messages after the first do not replace it.
int KeepError(TIFF*, void* said, const char*, const char* format, va_list args) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  std::string& text = *static_cast<std::string*>(said);
  if (text.empty()) text = line;
  return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// said is written to for as long as the TIFF is open, so it must outlive the handle. The options
// can be freed at once, as libtiff copies them on opening.
Tiff Open(const std::filesystem::path& file, std::string& said) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &said);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMostAllocation);
  Tiff tiff(TIFFOpenExt(file.c_str(), "r", options));
  TIFFOpenOptionsFree(options);
  return tiff;
}

struct PageShape {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
};

// A missing width or height stays 0, for which TiffPages refuses the page as empty.
PageShape ShapeOf(TIFF* tiff) {
  PageShape shape;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &shape.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &shape.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &shape.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &shape.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &shape.photometric);
  return shape;
}

// Tiled pages are left out because ClassFPage reads by scanline, which libtiff refuses for tiles.
bool IsFaxPage(TIFF* tiff, const PageShape& shape) {
  return shape.bits == 1 && shape.samples == 1 && shape.width == static_cast<std::uint32_t>(cas::kFaxWidth) &&
         !TIFFIsTiled(tiff) &&
         (shape.photometric == PHOTOMETRIC_MINISWHITE || shape.photometric == PHOTOMETRIC_MINISBLACK);
}

// Rows per inch; a fax page without a resolution is a fine one.
double RowsPerInch(TIFF* tiff) {
  float resolution = 0;
  std::uint16_t unit = RESUNIT_INCH;
  if (!TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolution) || resolution <= 0) return 196;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  // 38.5 rows per centimetre come to 97.8 per inch, a page of normal resolution to ClassFPage,
  // which divides at 150.
  return unit == RESUNIT_CENTIMETER ? resolution * 2.54 : resolution;
}

std::optional<PicturePage> ClassFPage(TIFF* tiff, const PageShape& shape) {
  const bool normal = RowsPerInch(tiff) < 150;
  const int rows = static_cast<int>(shape.height);
  PicturePage page{cas::Bitmap(cas::kFaxWidth, rows), normal ? 98 : 196};
  std::vector<std::uint8_t> line(TIFFScanlineSize(tiff));
  const bool oneIsBlack = shape.photometric == PHOTOMETRIC_MINISWHITE;
  for (int y = 0; y < rows; ++y) {
    if (TIFFReadScanline(tiff, line.data(), static_cast<std::uint32_t>(y)) < 0) return std::nullopt;
    // The leftmost pixel is the top bit of its byte: x = 10 is in line[1], shifted right by 5.
    // Only black pixels are written.
    for (int x = 0; x < cas::kFaxWidth; ++x)
      if (((line[x / 8] >> (7 - x % 8)) & 1) == (oneIsBlack ? 1 : 0)) page.bits.SetBlack(x, y);
  }
  return page;
}

std::optional<GrayImage> Picture(TIFF* tiff, const PageShape& shape) {
  std::vector<std::uint32_t> rgba(static_cast<std::size_t>(shape.width) * shape.height);
  // The last argument, 0, lets libtiff go on past a read error rather than give up the picture;
  // TOPLEFT puts the top row first.
  if (!TIFFReadRGBAImageOriented(tiff, shape.width, shape.height, rgba.data(), ORIENTATION_TOPLEFT, 0))
    return std::nullopt;
  GrayImage image(static_cast<int>(shape.width), static_cast<int>(shape.height));
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const std::uint32_t p = rgba[i];
    // The weights add up to 256, so that white stays 255 after the shift.
    const int grey = (TIFFGetR(p) * 77 + TIFFGetG(p) * 150 + TIFFGetB(p) * 29) >> 8;
    const int alpha = TIFFGetA(p);
    image.pixels[i] = static_cast<std::uint8_t>(grey * alpha / 255 + 255 - alpha);
  }
  return image;
}

}  // namespace

std::string TiffPages(const std::filesystem::path& file, const ConvertLimits& limits, const PageTaker& take) {
  std::string said;
  const Tiff tiff = Open(file, said);
  if (!tiff) return "is not a TIFF file that can be read (" + said + ")";
  // Counted before any is read, so that a file of a great many small pages
  // is refused at once.
  const int pages = TIFFNumberOfDirectories(tiff.get());
  if (pages > limits.mostPages) return TooManyPages(limits, pages);
  int number = 0, taken = 0;
  do {
    const PageShape shape = ShapeOf(tiff.get());
    const std::string page = "page " + std::to_string(++number);
    // Looked at before any pixels are read, since Picture takes four bytes for each.
    if (static_cast<long long>(shape.width) * shape.height > kMostPixels)
      return TooLargeMessage(shape.width, shape.height) + " on " + page;
    if (shape.width == 0 || shape.height == 0) return "has an empty TIFF " + page;
    // A page longer than a fax page goes on the fax pages it needs.
    std::vector<PicturePage> faxPages;
    std::optional<GrayImage> picture;
    if (IsFaxPage(tiff.get(), shape)) {
      std::optional<PicturePage> whole = ClassFPage(tiff.get(), shape);
      if (!whole) return "has a damaged TIFF " + page + " (" + said + ")";
      faxPages = FaxPagesOf(std::move(*whole));
    } else {
      picture = Picture(tiff.get(), shape);
      if (!picture) return "has a TIFF " + page + " that cannot be read (" + said + ")";
    }
    const int count = picture ? PictureFaxPages(*picture) : static_cast<int>(faxPages.size());
    // Counted again in fax pages, as one long TIFF page may need several. With a limit of 10 and 9
    // taken, a page needing 3 is refused before its first is given.
    if ((taken += count) > limits.mostPages) return TooManyPages(limits, taken, true);
    for (int n = 0; n < count; ++n)
      if (!take(picture ? PictureOnFaxPage(*picture, n) : std::move(faxPages[static_cast<std::size_t>(n)])))
        return "was not taken whole";
  } while (TIFFReadDirectory(tiff.get()));
  return "";
}

}  // namespace convert
