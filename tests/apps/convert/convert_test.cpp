// Documents of every kind `rixo send` takes, made at test time, turned into
// fax pages and compared with what ghostscript renders of the same file.
#include <gtest/gtest.h>

#include <tiffio.h>

#include "apps/convert/binarize.h"
#include "apps/convert/convert.h"
#include "apps/convert/page_fit.h"
#include "apps/convert/text_pages.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/page_length.h"
#include "tests/support/documents.h"
#include "tests/support/temp_folder.h"

namespace convert {
namespace {



// std::get throws when the page is a text page, so a test that expected a picture fails here.
const PicturePage& Picture(const FaxPage& page) { return std::get<PicturePage>(page); }

// Gives the black part of a box as a share from 0 to 1. The right and bottom edges are not
// counted, so the box must be at least one pixel wide and high, or the division has a zero below
// it.
double InkShare(const cas::Bitmap& page, int left, int top, int right, int bottom) {
  int black = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) black += page.Black(x, y);
  return double(black) / ((right - left) * (bottom - top));
}

// Gives each test a folder of its own for the documents it makes, which is where Path() and
// PdfOfProgram() put them.
class Documents : public ::testing::Test {
 protected:
  std::filesystem::path Path(const std::string& name) const { return folder_.Path() / name; }
  // name.pdf made by ghostscript of the PostScript program; false when it could not be.
  bool PdfOfProgram(const std::string& name, const std::string& program) const {
    return !support::PdfOfProgram(folder_.Path(), name, program).empty();
  }
  support::TempFolder folder_{"convert-test"};
};

// The page grows until its width or its length reaches the limit. Letter reaches 1728 pixels
// first: 1728 / 8.5 is 203.3 dpi across, so 195.3 dpi down and about 2149 rows. A4 reaches 2286
// rows first: 2286 / 11.69 is 195.6 dpi down, so 203.5 across and about 1683 pixels.
TEST(FaxFit, LetterFillsTheWidthAndA4FitsItsLength) {
  struct Case {
    const char* paper;
    double width, height;  // inches
    int faxWidth, faxHeight;
  } cases[] = {
      {"US Letter", 8.5, 11, 1728, 2150},
      {"A4", 8.27, 11.69, 1681, 2286},
      {"a long strip", 1, 20, 119, 2286},
      {"a wide strip", 20, 1, 1728, 83},
  };
  for (const Case& c : cases) {
    const FaxFit fit = FitToFax(c.width, c.height);
    EXPECT_NEAR(fit.width, c.faxWidth, 3) << c.paper;
    EXPECT_NEAR(fit.height, c.faxHeight, 3) << c.paper;
    // The page keeps its shape at the fax's 204 x 196 dpi.
    EXPECT_NEAR(fit.xDpi / fit.yDpi, 204.0 / 196.0, 1e-9) << c.paper;
  }
}

TEST(Binarize, CutsLineArtAndDithersGrey) {
  GrayImage picture(256, 128);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 100; ++x) picture.Row(y)[x] = 0;        // a black rule
  for (int y = 64; y < 128; ++y)
    for (int x = 128; x < 256; ++x) picture.Row(y)[x] = 128;     // a mid-grey fill
  // Every second pixel is set, with white between them. If each pixel is cut on its own, exactly
  // half the row turns black, while a dither would spread the error into the gaps and change that
  // share.
  for (int x = 10; x < 100; x += 2) picture.Row(40)[x] = 100;   // a dotted line, darker than mid-grey
  const cas::Bitmap page = Binarize(GrayView::Of(picture), picture.width);
  EXPECT_EQ(InkShare(page, 10, 10, 100, 20), 1.0);
  EXPECT_EQ(InkShare(page, 0, 0, 256, 8), 0.0);
  EXPECT_EQ(InkShare(page, 10, 40, 100, 41), 0.5) << "line art is cut, not smeared";
  // A grey of 128 is about half way to white, so dots should cover about half the area, where a
  // plain cut would give 0 or 1. The box stays 16 columns and 8 rows inside the fill to keep clear
  // of its edges.
  EXPECT_NEAR(InkShare(page, 144, 72, 240, 120), 0.5, 0.05) << "grey is dithered";
}

TEST(DocumentKinds, AreToldByTheirFirstBytes) {
  // Four bytes and 124 zeros make the full 128-byte header of a PCX file. The length is given
  // because a string made from a plain literal would end at the first NUL.
  const std::string pcx = std::string("\x0A\x05\x01\x01", 4) + std::string(124, '\0');
  struct Case {
    std::string head;
    DocumentKind kind;
  } cases[] = {
      {"%PDF-1.7\n", DocumentKind::kPdf},
      {"garbage first\n%PDF-1.4", DocumentKind::kPdf},
      {"%!PS-Adobe-3.0\n", DocumentKind::kPostScript},
      {"\x04%!PS", DocumentKind::kPostScript},
      {"\x89PNG\r\n\x1A\n", DocumentKind::kPng},
      {"\xFF\xD8\xFF\xE0", DocumentKind::kJpeg},
      {std::string("II*\0", 4), DocumentKind::kTiff},
      {std::string("MM\0*", 4), DocumentKind::kTiff},
      {pcx, DocumentKind::kPcx},
      {"Dear Sir,\r\n\tthank you.\f", DocumentKind::kText},
      {"Gr\xC3\xBC\xC3\x9F" "e", DocumentKind::kText},
      {std::string("\x7F" "ELF\x02\x01\x01\0\0", 9), DocumentKind::kUnknown},
  };
  for (const Case& c : cases) {
    // The span views the characters as unsigned bytes, so that values such as FFh compare as they
    // stand in the file.
    const std::span<const std::uint8_t> head(reinterpret_cast<const std::uint8_t*>(c.head.data()), c.head.size());
    EXPECT_EQ(KindOf(head), c.kind) << c.head;
  }
}

TEST(TextPagesTest, WrapsLongLinesAndPagesAsTheDriverDoes) {
  std::string text;
  for (int i = 0; i < 5; ++i) text += "line " + std::to_string(i) + "\n";
  text += std::string(50, 'a') + " " + std::string(50, 'b') + "\n";  // wraps after the blank
  text += std::string(100, 'c') + "\f";                              // no blank: cut at 80
  text += "second \xE2\x82\xAC page: \xC3\xA9t\xC3\xA9\n";
  const Conversion pages = TextPages(text, 4);
  ASSERT_FALSE(pages.Failed());
  ASSERT_EQ(pages.pages.size(), 4u);
  EXPECT_EQ(std::get<TextPage>(pages.pages[0]).bytes, "line 0\r\nline 1\r\nline 2\r\nline 3\r\n");
  EXPECT_EQ(std::get<TextPage>(pages.pages[1]).bytes,
            "line 4\r\n" + std::string(50, 'a') + "\r\n" + std::string(50, 'b') + "\r\n" + std::string(80, 'c') + "\r\n");
  EXPECT_EQ(std::get<TextPage>(pages.pages[2]).bytes, std::string(20, 'c') + "\r\n");
  // Code page 437 has no euro sign; it has the accented e (82h).
  EXPECT_EQ(std::get<TextPage>(pages.pages[3]).bytes, "second ? page: \x82t\x82\r\n");
}

TEST_F(Documents, PdfPagesMatchGhostscriptsRendering) {
  const std::filesystem::path pdf = support::MakePdf(folder_.Path(), "three", 3);
  ASSERT_FALSE(pdf.empty()) << "ghostscript could not make the fixture";
  const Conversion result = ConvertDocument(pdf);
  ASSERT_FALSE(result.Failed()) << result.error;
  ASSERT_EQ(result.pages.size(), 3u);
  // 595 by 842 points is A4, at 72 points to the inch. The reference is rendered at the resolution
  // of this fit, so both pictures have the same scale.
  const FaxFit fit = FitToFax(595 / 72.0, 842 / 72.0);
  for (int page = 1; page <= 3; ++page) {
    const cas::Bitmap& bits = Picture(result.pages[page - 1]).bits;
    // The bitmap has the full fax width even though A4 itself fills about 1681 of the 1728
    // columns.
    EXPECT_EQ(bits.Width(), cas::kFaxWidth);
    EXPECT_EQ(bits.Height(), fit.height);
    const auto reference = support::GhostscriptPage(pdf, page, fit.xDpi, fit.yDpi, folder_.Path());
    ASSERT_TRUE(reference);
    const support::Mismatch m = support::Compare(bits, *reference, 0);
    EXPECT_LT(m.mean, 0.03) << "page " << page;
    EXPECT_LT(m.worstShare, 0.01) << "page " << page;
    // Each page is its own: against the next page's rendering it fails.
    if (page < 3) {
      const auto other = support::GhostscriptPage(pdf, page + 1, fit.xDpi, fit.yDpi, folder_.Path());
      ASSERT_TRUE(other);
      // This shows that the limits above mean something: a page held against the wrong rendering
      // must be clearly further off than a right one.
      EXPECT_GT(support::Compare(bits, *other, 0).worstShare, 0.005) << "page " << page;
    }
  }
}

// Legible at fax resolution: every letter of 10-point text stays one blot
// of ink of its own, as at 600 dpi: none run together, none fall apart.
TEST_F(Documents, TenPointTextKeepsEveryLetterApart) {
  const char* faces[] = {"Helvetica", "Times-Roman", "Courier"};
  std::string ps = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n";
  for (int i = 0; i < 3; ++i)
    ps += std::string("/") + faces[i] + " findfont 10 scalefont setfont 40 " + std::to_string(800 - 20 * i) +
          " moveto (The quick brown fox jumps over the lazy dog: 1234567890 WAVY rnm illicit) show\n";
  ASSERT_TRUE(PdfOfProgram("ten", ps + "showpage\n"));
  const Conversion result = ConvertDocument(Path("ten.pdf"));
  ASSERT_FALSE(result.Failed()) << result.error;
  const cas::Bitmap& page = Picture(result.pages[0]).bits;
  const FaxFit fit = FitToFax(595 / 72.0, 842 / 72.0);
  const auto fine = support::GhostscriptPage(Path("ten.pdf"), 1, 600, 600, folder_.Path());
  ASSERT_TRUE(fine);
  for (int i = 0; i < 3; ++i) {
    // From 14 points above the baseline to 6 below it.
    const double top = 842 - (800 - 20 * i) - 14, bottom = top + 20;
    const int atFax = support::InkBlots(page, static_cast<int>(top * fit.yDpi / 72), static_cast<int>(bottom * fit.yDpi / 72));
    const int at600 = support::InkBlots(*fine, static_cast<int>(top * 600 / 72), static_cast<int>(bottom * 600 / 72));
    // The fine rendering is checked first, since two pages that had both lost their letters would
    // also agree with each other.
    EXPECT_GE(at600, 65) << faces[i];  // 60 characters, 6 of them in two blots
    EXPECT_EQ(atFax, at600) << faces[i];
  }
}

// Dark text is set apart from the page's drawing, but its clip still holds.
TEST_F(Documents, TextShowsOnlyWhereItsClipLetsItThrough) {
  // The rectangle ends at 222 points and the circle at 190, and both texts run on beyond. The
  // boxes to the right start at 230 and 200, where the cut-off part of the text would show.
  ASSERT_TRUE(PdfOfProgram("clip", "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
                                   "/Helvetica findfont 24 scalefont setfont\n"
                                   "gsave 72 690 150 40 rectclip 72 700 moveto (Clipped by a rectangle) show grestore\n"
                                   "gsave newpath 150 510 40 0 360 arc clip 72 500 moveto (Clipped by a circle) show grestore\n"
                                   "72 300 moveto (Not clipped at all) show showpage\n"));
  const Conversion result = ConvertDocument(Path("clip.pdf"));
  ASSERT_FALSE(result.Failed()) << result.error;
  const cas::Bitmap& page = Picture(result.pages[0]).bits;
  const FaxFit fit = FitToFax(595 / 72.0, 842 / 72.0);
  // Ink in a box of the page in points, from its left and its foot.
  const auto ink = [&](double left, double foot, double right, double top) {
    // A page narrower than the fax is centred, so half of the spare width is added: (1728 - 1681)
    // / 2 puts the A4 page's left edge at column 23.
    const auto x = [&](double pt) { return (cas::kFaxWidth - fit.width) / 2 + static_cast<int>(pt * fit.xDpi / 72); };
    // PostScript counts upwards from the foot of the page and the bitmap downwards from the top,
    // so the value is turned round.
    const auto y = [&](double pt) { return static_cast<int>((842 - pt) * fit.yDpi / 72); };
    return InkShare(page, x(left), y(top), x(right), y(foot));
  };
  struct Case {
    const char* where;
    double left, foot, right, top;
    bool inked;
  } cases[] = {
      {"inside the rectangle", 80, 695, 215, 718, true},
      {"right of the rectangle", 230, 690, 320, 730, false},
      {"inside the circle", 130, 498, 170, 522, true},
      {"right of the circle", 200, 490, 280, 530, false},
      {"the line without a clip", 80, 295, 270, 318, true},
  };
  for (const Case& c : cases) {
    // Inside a clip some ink is enough, but outside a single black pixel is a failure.
    if (c.inked) EXPECT_GT(ink(c.left, c.foot, c.right, c.top), 0.05) << c.where;
    else EXPECT_EQ(ink(c.left, c.foot, c.right, c.top), 0.0) << c.where;
  }
}

// One thread renders every page into the same buffer, made white again only
// where the page before drew: nothing of any kind of drawing may be left.
// The last page's frame makes every row of it looked at.
TEST_F(Documents, NothingOfAPageIsLeftOnTheNext) {
  ASSERT_TRUE(PdfOfProgram("busy",
                           "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
                           "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20\n"
                           "   /PaintProc { pop 0 0 10 10 rectfill } >> matrix makepattern setpattern 40 450 500 350 rectfill\n"
                           "showpage\n"
                           "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [400 0 540 0] /BBox [400 805 540 835]"
                           " /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> shfill\n"
                           "0.3 setgray 40 40 500 300 rectfill 0 setgray 8 setlinewidth 40 380 moveto 550 420 lineto stroke\n"
                           "gsave 350 450 translate 200 110 scale 8 8 8 [8 0 0 8 0 0] {<00204060a0c0e0ff>} image grestore\n"
                           "/Helvetica findfont 40 scalefont setfont 0.7 setgray 40 600 moveto (Light text) show\n"
                           "0 setgray 40 700 moveto (Dark text) show showpage\n"
                           "1 setlinewidth 2 2 591 838 rectstroke showpage\n"));
  ConvertOptions options;
  // With more threads the pages could be drawn in different buffers, and the test would pass
  // without trying the cleaning.
  options.threads = 1;
  const Conversion result = ConvertDocument(Path("busy.pdf"), options);
  ASSERT_FALSE(result.Failed()) << result.error;
  ASSERT_EQ(result.pages.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const cas::Bitmap& page = Picture(result.pages[i]).bits;
    // Guards the last check: if the first two pages had come out blank, an empty third page would
    // prove nothing.
    EXPECT_GT(InkShare(page, 0, 0, page.Width(), page.Height()), 0.05) << "page " << i + 1 << " is drawn on";
  }
  const cas::Bitmap& framed = Picture(result.pages[2]).bits;
  EXPECT_GT(InkShare(framed, 0, 0, framed.Width(), 30), 0.01) << "the frame";
  // The box leaves out 60 columns at the sides and 30 rows at top and bottom, which covers the
  // frame and the margin. Inside it one black pixel is already a remnant of an earlier page.
  EXPECT_EQ(InkShare(framed, 60, 30, framed.Width() - 60, framed.Height() - 30), 0.0);
}

TEST_F(Documents, LetterFillsTheWidthAndLandscapeIsTurnedUpright) {
  const std::filesystem::path letter = support::MakePdf(folder_.Path(), "letter", 1, "letter");
  ASSERT_TRUE(PdfOfProgram("wide", "%!PS\n<< /PageSize [842 595] >> setpagedevice\n0 0 842 100 rectfill showpage\n"));
  const Conversion a = ConvertDocument(letter), b = ConvertDocument(Path("wide.pdf"));
  ASSERT_FALSE(a.Failed()) << a.error;
  ASSERT_FALSE(b.Failed()) << b.error;
  // The left margin of one inch is 1728 / 8.5 pixels wide: the page fills the width.
  const cas::Bitmap& letterPage = Picture(a.pages[0]).bits;
  int firstInk = letterPage.Width();
  for (int y = 0; y < letterPage.Height(); ++y)
    for (int x = 0; x < firstInk; ++x)
      if (letterPage.Black(x, y)) firstInk = x;
  EXPECT_NEAR(firstInk, 1728 / 8.5, 4);
  const cas::Bitmap& turned = Picture(b.pages[0]).bits;
  // The long side of the page now runs down the fax, so it takes the full length.
  EXPECT_EQ(turned.Height(), 2286);
  // The black band along the landscape page's foot now runs down one side.
  const int band = 100 * 2286 / 842;
  const double left = InkShare(turned, 30, 100, 30 + band - 20, 2200);
  const double right = InkShare(turned, 1698 - band + 20, 100, 1698, 2200);
  // The page may be turned either way, so the band may be on either side, but the opposite side
  // has to be white.
  EXPECT_GT(std::max(left, right), 0.99);
  EXPECT_LT(std::min(left, right), 0.01);
}

TEST_F(Documents, PostScriptGivesThePagesItsPdfGives) {
  const std::filesystem::path ps = support::MakePostScript(folder_.Path(), "two", 2);
  const std::filesystem::path pdf = support::MakePdf(folder_.Path(), "two", 2);
  const Conversion fromPs = ConvertDocument(ps), fromPdf = ConvertDocument(pdf);
  ASSERT_FALSE(fromPs.Failed()) << fromPs.error;
  ASSERT_EQ(fromPs.pages.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const cas::Bitmap &a = Picture(fromPs.pages[i]).bits, &b = Picture(fromPdf.pages[i]).bits;
    ASSERT_EQ(a.Height(), b.Height());
    // The two are compared by their share of ink and not pixel by pixel, so small differences in
    // where an edge falls do not matter.
    EXPECT_LT(std::abs(InkShare(a, 0, 0, a.Width(), a.Height()) - InkShare(b, 0, 0, b.Width(), b.Height())), 0.002);
  }
}

TEST_F(Documents, PicturesFillTheWidthWithTheirGreysDithered) {
  const GrayImage photo = support::PhotoLike(1200, 900);
  support::WritePgm(Path("photo.pgm"), photo);
  for (const char* name : {"photo.png", "photo.jpg", "photo.tif"}) {
    // Makes the three formats from one picture with ImageMagick's convert, so a failure in one of
    // them points to the reading of that format.
    ASSERT_TRUE(support::Run("convert " + support::Quoted(Path("photo.pgm")) + " -quality 92 " + support::Quoted(Path(name))))
        << name;
    const Conversion result = ConvertDocument(Path(name));
    ASSERT_FALSE(result.Failed()) << name << ": " << result.error;
    ASSERT_EQ(result.pages.size(), 1u);
    const cas::Bitmap& page = Picture(result.pages[0]).bits;
    // The picture's pixels stand in for inches, since the size in fax pixels depends on the
    // proportions alone: 1728 / 1200 across times 196 / 204 gives about 1245 rows for 900.
    const FaxFit fit = FitToFax(1200, 900);
    EXPECT_EQ(page.Width(), 1728);
    EXPECT_EQ(page.Height(), fit.height) << name;
    // The black and white page is held against the grey photo scaled to the same size. The limits
    // leave room for the dots that replace the greys and for what JPEG loses.
    const support::Mismatch m = support::Compare(page, Resample(photo, fit.width, fit.height), 0);
    EXPECT_LT(m.mean, 0.06) << name;
    EXPECT_LT(m.worstShare, 0.02) << name;
  }
}

// Writes a one-bit TIFF with a vertical resolution of the caller's choice, which the test needs
// for a page of normal resolution. A failed open ends this helper but not the test that called it.
void WriteBilevelTiff(const std::filesystem::path& file, const cas::Bitmap& page, float rowsPerInch) {
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  ASSERT_TRUE(tiff);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.Width());
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.Height());
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // White is the lowest value, so the rows can be written as the bitmap holds them, with a set bit
  // for black.
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 204.0f);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, rowsPerInch);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  for (int y = 0; y < page.Height(); ++y) {
    // TIFFWriteScanline takes a buffer it may write to, so it gets a copy of the row.
    std::vector<std::uint8_t> row(page.Row(y).begin(), page.Row(y).end());
    TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
  }
  TIFFClose(tiff);
}

TEST_F(Documents, FaxTiffPagesAreTakenAsTheyAre) {
  // no
  const std::vector<cas::Bitmap> fine = {cas::ScanPage("\\D=F"), cas::ReceivedPage(2)};
  ASSERT_TRUE(cas::WriteFaxTiff(Path("fine.tif"), fine));
  const Conversion result = ConvertDocument(Path("fine.tif"));
  ASSERT_FALSE(result.Failed()) << result.error;
  ASSERT_EQ(result.pages.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const PicturePage& page = Picture(result.pages[i]);
    EXPECT_EQ(page.verticalDpi, 196);
    ASSERT_EQ(page.bits.Height(), fine[i].Height());
    // The rows must agree bit for bit, so any scaling or new dithering of a page that is already a
    // fax would be seen.
    for (int y = 0; y < page.bits.Height(); ++y)
      ASSERT_TRUE(std::ranges::equal(page.bits.Row(y), fine[i].Row(y))) << "page " << i + 1 << " row " << y;
  }
  // A normal-resolution page stays one: the driver doubles its rows.
  const cas::Bitmap normal = cas::ScanPage("");
  // 98 rows to the inch is half of 196. The conversion must report that figure and leave the
  // number of rows alone, since rows doubled here would be doubled again later.
  WriteBilevelTiff(Path("normal.tif"), normal, 98);
  const Conversion taken = ConvertDocument(Path("normal.tif"));
  ASSERT_FALSE(taken.Failed()) << taken.error;
  EXPECT_EQ(Picture(taken.pages[0]).verticalDpi, 98);
  EXPECT_EQ(Picture(taken.pages[0]).bits.Height(), normal.Height());
}

// A picture long at the fax width (a receipt, a 6000-row screenshot) goes on
// as many fax pages as it needs, each as much as a fax page holds under its
// header, together the picture at the fax width; a page-shaped one (A4)
// still goes on one page.
TEST_F(Documents, ALongPictureGoesOnAsManyPagesAsItNeeds) {
  struct Case {
    const char* what;
    int width, height;
    std::size_t pages;
  } cases[] = {
      {"A4 at 300 dpi", 2480, 3508, 1},
      {"6000 rows", 1728, 6000, 3},
      {"a till receipt", 576, 3000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A black bar every 400 rows of the picture, ten rows high.
    GrayImage picture(c.width, c.height);
    for (int top = 0; top + 10 <= c.height; top += 400)
      for (int y = top; y < top + 10; ++y) std::fill_n(picture.Row(y), c.width, 0);
    support::WritePgm(Path("long.pgm"), picture);
    ASSERT_TRUE(support::Run("convert " + support::Quoted(Path("long.pgm")) + " " + support::Quoted(Path("long.png"))));
    const Conversion result = ConvertDocument(Path("long.png"));
    ASSERT_FALSE(result.Failed()) << result.error;
    ASSERT_EQ(result.pages.size(), c.pages);
    // The checks that follow count rows at the full fax width, which does not hold for a
    // page-shaped picture. At full width the A4 one would need about 2348 rows, yet it must come
    // out as one page.
    if (c.pages == 1) continue;
    // With pixels taken for inches, yDpi is the number of fax rows for each picture row. It is
    // 0.96 for the 1728-wide picture, so 6000 rows become about 5765, and 2.88 for the receipt, so
    // 3000 become about 8647.
    const FaxFit fit = FitToFaxWidth(c.width, c.height);
    std::vector<int> bars;  // the rows where bars begin, over all the pages
    int rows = 0;
    for (const FaxPage& page : result.pages) {
      const cas::Bitmap& bits = Picture(page).bits;
      EXPECT_LE(bits.Height(), cas::kRowsUnderHeader);
      for (int y = 0; y < bits.Height(); ++y)
        if (bits.Black(cas::kFaxWidth / 2, y) && (y == 0 || !bits.Black(cas::kFaxWidth / 2, y - 1)))
          bars.push_back(rows + y);
      rows += bits.Height();
    }
    EXPECT_EQ(rows, fit.height);
    // The last bar has to fit whole, so 6000 rows hold 5990 / 400 + 1 = 15 bars and 3000 rows hold
    // 8. A bar cut by a page break would begin again on the next page and make one too many.
    ASSERT_EQ(bars.size(), static_cast<std::size_t>((c.height - 10) / 400 + 1));
    // In the 6000-row picture bar 1 belongs at row 384, and in the receipt at 1153. The positions
    // run on across the pages, so rows lost or repeated at a break would move the bars after it.
    for (std::size_t i = 0; i < bars.size(); ++i) EXPECT_NEAR(bars[i], 400 * i * fit.yDpi, 2) << "bar " << i;
  }
}

// A fax page longer than a fax page (as some machines send them) goes on two,
// every row kept, the second beginning where the first ends.
TEST_F(Documents, AFaxPageLongerThanAPageGoesOnTwo) {
  cas::Bitmap received(cas::kFaxWidth, 2307);
  // Each third row gets a short dash that moves to the right as y grows, so neighbouring dashes
  // differ and a lost, repeated or shifted row does not go unnoticed.
  for (int y = 0; y < received.Height(); y += 3) received.FillRect(y % 1600, y, y % 1600 + 40, y);
  ASSERT_TRUE(cas::WriteFaxTiff(Path("long.tif"), {received}));
  support::WriteFile(Path("long.pcx"), std::string(reinterpret_cast<const char*>(cas::EncodePcx(received, 196).data()),
                                                   cas::EncodePcx(received, 196).size()));
  for (const char* name : {"long.tif", "long.pcx"}) {
    const Conversion result = ConvertDocument(Path(name));
    ASSERT_FALSE(result.Failed()) << name << ": " << result.error;
    ASSERT_EQ(result.pages.size(), 2u) << name;
    // y counts on from one page to the next, so the first row of the second page is compared with
    // the row right after the last one of the first.
    int y = 0;
    for (const FaxPage& page : result.pages) {
      const cas::Bitmap& bits = Picture(page).bits;
      for (int row = 0; row < bits.Height(); ++row, ++y)
        ASSERT_TRUE(std::ranges::equal(bits.Row(row), received.Row(y))) << name << " row " << y;
    }
    EXPECT_EQ(y, received.Height()) << name;
  }
}

TEST_F(Documents, AFileThatCannotBeFaxedSaysWhy) {
  support::WriteFile(Path("empty.txt"), "");
  // The length is given so that the NUL bytes get into the file.
  support::WriteFile(Path("program"), std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0", 12));
  support::WriteFile(Path("cut.pdf"), "%PDF-1.4\n1 0 obj\n<< /Type /Catalog");
  support::WriteFile(Path("cut.png"), "\x89PNG\r\n\x1A\n\0\0\0\rIHDR");
  support::WriteFile(Path("bad.ps"), "%!PS\nthis is no program showpage\n");
  std::filesystem::create_directory(Path("folder"));
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {
      {"missing.pdf", "cannot be opened"},
      {"folder", "is a folder"},
      {"empty.txt", "is empty"},
      {"program", "is not a kind of file that can be faxed"},
      {"cut.pdf", "is not a PDF that can be read"},
      {"cut.png", "is not a PNG picture that can be read"},
      {"bad.ps", "is not PostScript that can be read (Error: /undefined"},
  };
  for (const Case& c : cases) {
    const Conversion result = ConvertDocument(Path(c.name));
    // A failed conversion gives no pages at all, so nobody can send part of a document by mistake.
    EXPECT_TRUE(result.pages.empty()) << c.name;
    // The text is searched for and not compared whole, so the message may also name the file or
    // carry more of the interpreter's own words.
    EXPECT_NE(result.error.find(c.says), std::string::npos) << c.name << ": " << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << c.name << ": one line";
  }
}

}  // namespace
}  // namespace convert
