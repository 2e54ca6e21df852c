/*
 * Codes fax pages into multi-page TIFFs and reads such files back as bitmaps. On the way out Coded
 * makes a page's strip, and WritePage puts its tags, strip and directory into the file in page
 * order. Coding may run on several threads, but the TIFF handle is used on the calling thread
 * only. On the way in the directories are walked one by one, and a page that fails drops the whole
 * document. Each function that opens a file calls Quiet first, so failures show only in return
 * values.
 */
#include "platform/cas/pages/fax_tiff.h"

#include <tiffio.h>
#include <unistd.h>

#include <array>
#include <memory>

#include "platform/cas/pages/parallel.h"

namespace cas {

namespace {

// TIFFClose also closes the descriptor under the handle, so whoever holds a TiffFile owns that
// descriptor too.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// libtiff reports through handlers of its own; a bad file is our answer.
void Quiet() {
  // Both handlers are global to the process: they stay silent for every later use of libtiff, not
  // just for the file opened next.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
}

// TIFF Class F keeps the first pixel in a byte's lowest bit.
std::array<std::uint8_t, 256> ReversedBytes() {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i)
      if (b & (1 << i)) table[b] |= static_cast<std::uint8_t>(0x80 >> i);
  return table;
}

// A page as its TIFF strip holds it.
struct CodedPage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> strip;
};

CodedPage Coded(const PageChanges& page, FaxCoding coding) {
  // A local static is initialised once even when several threads code their first page together.
  static const std::array<std::uint8_t, 256> reversed = ReversedBytes();
  CodedPage coded{page.Width(), page.Height(), EncodeFaxPage(page, coding)};
  for (std::uint8_t& b : coded.strip) b = reversed[b];
  return coded;
}

bool WritePage(TIFF* tiff, const CodedPage& page, FaxCoding coding, int number, int count, int verticalDpi = 196) {
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  if (coding == FaxCoding::kT6) {
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // The strip is written raw, so libtiff never compares these options with the codes; they must
    // name the coding the strip was made with.
    TIFFSetField(tiff, TIFFTAG_GROUP4OPTIONS, 0);
  } else {
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, coding == FaxCoding::kT4TwoD ? GROUP3OPT_2DENCODING : 0);
  }
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 204.0f);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(verticalDpi));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // The whole page is one strip, which is why strip 0 below holds all of it.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.height);
  TIFFSetField(tiff, TIFFTAG_PAGENUMBER, number, count);
  // libtiff only reads the strip it is given.
  void* strip = const_cast<std::uint8_t*>(page.strip.data());
  if (TIFFWriteRawStrip(tiff, 0, strip, static_cast<tmsize_t>(page.strip.size())) < 0) return false;
  // This ends the page and leaves the handle with a fresh directory, so every tag has to be set
  // again for the next page.
  return TIFFWriteDirectory(tiff) != 0;
}

// An empty field writes no tag, and TextTag gives an empty string for a missing one, so unknown
// values come back as they went in.
void SetSenderTags(TIFF* tiff, const CodedFax& fax) {
  if (!fax.senderIdent.empty()) TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, fax.senderIdent.c_str());
  if (!fax.senderNumber.empty()) TIFFSetField(tiff, TIFFTAG_ARTIST, fax.senderNumber.c_str());
  if (!fax.dateTime.empty()) TIFFSetField(tiff, TIFFTAG_DATETIME, fax.dateTime.c_str());
}

std::string TextTag(TIFF* tiff, ttag_t tag) {
  const char* text = nullptr;
  // The text belongs to libtiff and goes away with its directory, so it is copied out here.
  return TIFFGetField(tiff, tag, &text) && text ? std::string(text) : std::string();
}

std::optional<Bitmap> ReadPage(TIFF* tiff) {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 0, photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  // The limits are checked before anything is allocated: 1250 bytes a row by 100000 rows keeps a
  // page's bitmap within 125 MB.
  if (bits != 1 || width == 0 || width > 10000 || height > 100000) return std::nullopt;
  Bitmap page(static_cast<int>(width), static_cast<int>(height));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) return std::nullopt;
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
      // With MINISWHITE a set bit is black, otherwise a clear one is; the comparison covers both,
      // and the new bitmap is white already.
      if (set == (photometric == PHOTOMETRIC_MINISWHITE)) page.SetBlack(static_cast<int>(x), static_cast<int>(y));
    }
  }
  return page;
}

int VerticalDpi(TIFF* tiff) {
  float resolution = 0;
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolution) || resolution <= 0) return 196;
  if (unit == RESUNIT_CENTIMETER) resolution *= 2.54f;
  // 147 lies midway between 98 and 196. A file that gives 77 per centimetre comes to about 195.6
  // and counts as 196; 38.5 comes to about 97.8 and counts as 98.
  return resolution < 147 ? 98 : 196;
}

}  // namespace

CodedFaxPage CodeFaxPage(const Bitmap& page, int verticalDpi) {
  CodedPage t4 = Coded(BitmapChanges(page), FaxCoding::kT4TwoD);
  // Only the T.4 strip goes through Coded and has its bits reversed; the T.6 codes keep the order
  // EncodeFaxPage gives them.
  return {page.Width(), page.Height(), verticalDpi, std::move(t4.strip), EncodeFaxPage(page, FaxCoding::kT6)};
}

bool WriteFaxTiff(int fd, const CodedFax& fax) {
  Quiet();
  TiffFile tiff(TIFFFdOpen(fd, "inbox", "w"));
  if (!tiff) {
    // Without a handle nothing else would close the descriptor; after a successful open TiffFile
    // does it on every return.
    close(fd);
    return false;
  }
  const int count = static_cast<int>(fax.pages.size());
  for (int i = 0; i < count; ++i) {
    const CodedFaxPage& page = fax.pages[static_cast<std::size_t>(i)];
    // The sender's tags go into each page's directory, before WritePage closes it.
    SetSenderTags(tiff.get(), fax);
    if (!WritePage(tiff.get(), {page.width, page.height, page.t4}, FaxCoding::kT4TwoD, i, count, page.verticalDpi))
      return false;
  }
  return true;
}

std::optional<FaxDocument> ReadFaxDocument(const std::filesystem::path& file) {
  Quiet();
  TiffFile tiff(TIFFOpen(file.c_str(), "r"));
  if (!tiff) return std::nullopt;
  FaxDocument document;
  document.senderIdent = TextTag(tiff.get(), TIFFTAG_IMAGEDESCRIPTION);
  document.senderNumber = TextTag(tiff.get(), TIFFTAG_ARTIST);
  document.dateTime = TextTag(tiff.get(), TIFFTAG_DATETIME);
  // Opening the file has already read the first directory, so the page is read before the loop
  // moves on. The resolution must be taken in the same pass, and it keeps verticalDpi in step with
  // pages.
  do {
    std::optional<Bitmap> page = ReadPage(tiff.get());
    if (!page) return std::nullopt;
    document.pages.push_back(std::move(*page));
    document.verticalDpi.push_back(VerticalDpi(tiff.get()));
  } while (TIFFReadDirectory(tiff.get()));
  return document;
}

bool WriteFaxTiff(const std::filesystem::path& file, const std::vector<Bitmap>& pages, FaxCoding coding) {
  Quiet();
  TiffFile tiff(TIFFOpen(file.c_str(), "w"));
  if (!tiff) return false;
  const int count = static_cast<int>(pages.size());
  // The first function runs on the worker threads and touches only its own page; the second runs
  // here, in page order, as the directories must be appended.
  return ForEachInOrder(
      pages.size(), [&](std::size_t i) { return Coded(BitmapChanges(pages[i]), coding); },
      [&](std::size_t i, CodedPage coded) { return WritePage(tiff.get(), coded, coding, static_cast<int>(i), count); });
}

bool WriteFaxTiff(const std::filesystem::path& file, std::size_t pages, const DrawPage& draw, FaxCoding coding) {
  Quiet();
  TiffFile tiff(TIFFOpen(file.c_str(), "w"));
  if (!tiff) return false;
  // Each page is coded by the thread that drew it, while it is in that
  // core's cache, and written as soon as the pages before it are: a long
  // text holds only the few pages in the making. The first is drawn before
  // the others start: it makes most of the glyphs of a text, which they
  // would wait for one at a time.
  std::unique_ptr<PageChanges> first = pages > 0 ? draw(0) : nullptr;
  const auto make = [&](std::size_t i) -> std::optional<CodedPage> {
    // Only the call for page 0 touches first, so the threads need no lock for it. The page is
    // freed on return, and just its codes wait to be written.
    const std::unique_ptr<PageChanges> page = i == 0 ? std::move(first) : draw(i);
    if (!page) return std::nullopt;
    return Coded(*page, coding);
  };
  const int count = static_cast<int>(pages);
  return ForEachInOrder(pages, make, [&](std::size_t i, std::optional<CodedPage> coded) {
    // A page that could not be made ends the run here, as a failed write does.
    return coded && WritePage(tiff.get(), *coded, coding, static_cast<int>(i), count);
  });
}

std::optional<std::vector<Bitmap>> ReadFaxTiff(const std::filesystem::path& file) {
  std::optional<FaxDocument> document = ReadFaxDocument(file);
  if (!document) return std::nullopt;
  return std::move(document->pages);
}

}  // namespace cas
