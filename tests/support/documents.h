#pragma once
// Documents made at test time with the tools the project installs
// (ghostscript for PDF and PostScript, ImageMagick for PNG and JPEG), and
// a comparison of fax pages against a ghostscript rendering.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/convert/gray_image.h"
#include "platform/cas/pages/pcx.h"
#include "tests/support/host_files.h"
#include "tests/support/ink_blots.h"

namespace support {

using convert::GrayImage;

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline void WritePgm(const std::filesystem::path& file, const GrayImage& image) {
  std::ofstream out(file, std::ios::binary);
  out << "P5\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
}

// The next number of a PGM header, past blanks and comment lines.
inline int PgmNumber(std::istream& in) {
  while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
  int value = 0;
  in >> value;
  return value;
}

inline std::optional<GrayImage> ReadPgm(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  in >> magic;
  const int width = PgmNumber(in), height = PgmNumber(in), most = PgmNumber(in);
  if (magic != "P5" || width <= 0 || height <= 0 || most != 255) return std::nullopt;
  in.get();
  GrayImage image(width, height);
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  if (!in) return std::nullopt;
  return image;
}

// Pages that differ from each other: the page number in large type, lines
// of 10-point text, a black box whose place moves with the page, and a
// grey wedge as a photograph would have.
inline std::string DocumentPostScript(int pages, const std::string& paper = "a4") {
  std::ostringstream ps;
  const int width = paper == "letter" ? 612 : 595, height = paper == "letter" ? 792 : 842;
  ps << "%!PS-Adobe-3.0\n"
     << "<< /PageSize [" << width << " " << height << "] >> setpagedevice\n"
     << "/big /Helvetica-Bold findfont 36 scalefont def\n"
     << "/small /Helvetica findfont 10 scalefont def\n"
     << "1 1 " << pages << " {\n"
     << "  /p exch def\n"
     << "  big setfont 72 " << height - 100 << " moveto (Page ) show p 3 string cvs show\n"
     << "  small setfont 0 1 19 { /i exch def 72 " << height - 140
     << " i 12 mul sub moveto (Fax line ) show i 3 string cvs show"
        " (: The quick brown fox jumps over the lazy dog 0123456789.) show } for\n"
     << "  72 p 40 mul add 150 100 80 rectfill\n"
     << "  gsave 330 120 translate 200 150 scale\n"
     << "  32 1 8 [32 0 0 1 0 0] { 32 string 0 1 31 { dup 8 mul 2 index 3 1 roll put } for } image grestore\n"
     << "  showpage\n"
     << "} for\n";
  return ps.str();
}

inline std::filesystem::path MakePostScript(const std::filesystem::path& folder, const std::string& name, int pages,
                                            const std::string& paper = "a4") {
  const std::filesystem::path ps = folder / (name + ".ps");
  WriteFile(ps, DocumentPostScript(pages, paper));
  return ps;
}

// folder/name.pdf made by ghostscript of the PostScript file; empty when it could not be.
inline std::filesystem::path PdfOf(const std::filesystem::path& ps, const std::filesystem::path& folder,
                                   const std::string& name) {
  const std::filesystem::path pdf = folder / (name + ".pdf");
  if (!Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=" + Quoted(pdf) + " " + Quoted(ps)))
    return {};
  return pdf;
}

// folder/name.pdf of a PostScript program (kept beside it as name.ps); empty when it could not be made.
inline std::filesystem::path PdfOfProgram(const std::filesystem::path& folder, const std::string& name,
                                          const std::string& program) {
  const std::filesystem::path ps = folder / (name + ".ps");
  WriteFile(ps, program);
  return PdfOf(ps, folder, name);
}

// Empty when ghostscript could not make it.
inline std::filesystem::path MakePdf(const std::filesystem::path& folder, const std::string& name, int pages,
                                     const std::string& paper = "a4") {
  return PdfOf(MakePostScript(folder, name, pages, paper), folder, name);
}

// What ghostscript renders of one page (1 = the first), in grey.
inline std::optional<GrayImage> GhostscriptPage(const std::filesystem::path& document, int page, double xDpi,
                                                double yDpi, const std::filesystem::path& folder) {
  const std::filesystem::path pgm = folder / ("reference-" + std::to_string(page) + ".pgm");
  std::ostringstream resolution;
  resolution << xDpi << "x" << yDpi;
  if (!Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -r" +
           resolution.str() + " -dFirstPage=" + std::to_string(page) + " -dLastPage=" + std::to_string(page) +
           " -sOutputFile=" + Quoted(pgm) + " " + Quoted(document)))
    return std::nullopt;
  return ReadPgm(pgm);
}

// A picture as a camera or a drawing program gives it: a grey ramp across,
// a dark disc, and black bars of several widths.
inline GrayImage PhotoLike(int width, int height) {
  GrayImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v = 40 + 200 * x / width;
      const double dx = x - width * 0.7, dy = y - height * 0.6;
      if (dx * dx + dy * dy < (height * 0.2) * (height * 0.2)) v = 60;
      if (y < height / 4 && (x / (8 + y / 20)) % 2 == 0) v = 0;
      image.Row(y)[x] = static_cast<std::uint8_t>(v);
    }
  return image;
}

// How far a fax page is from a reference picture: both taken in blocks of
// 8x8 pixels, the share of black in each compared (dithered grey and cut
// line art both count), with the reference in the middle of the fax width
// as the page puts it. The reference is moved down by up to maxShift rows
// to where it fits best, for a header line a sender may put above a page.
struct Mismatch {
  double mean = 1;      // mean difference of the blocks' ink, 0 to 1
  double worstShare = 1;  // share of blocks that differ by more than a third
  int shift = 0;
};

inline std::vector<double> RowInk(const cas::Bitmap& page) {
  std::vector<double> ink(page.Height());
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) ink[y] += page.Black(x, y);
  return ink;
}

inline std::vector<double> RowInk(const GrayImage& picture) {
  std::vector<double> ink(picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) ink[y] += (255 - picture.Row(y)[x]) / 255.0;
  return ink;
}

inline int BestShift(const cas::Bitmap& page, const GrayImage& reference, int maxShift) {
  const std::vector<double> a = RowInk(page), b = RowInk(reference);
  int best = 0;
  double bestCost = -1;
  for (int shift = 0; shift <= maxShift; ++shift) {
    double cost = 0;
    for (int y = 0; y < static_cast<int>(b.size()); ++y) {
      const double have = y + shift < static_cast<int>(a.size()) ? a[y + shift] : 0;
      cost += std::abs(have - b[y]);
    }
    if (bestCost < 0 || cost < bestCost) {
      bestCost = cost;
      best = shift;
    }
  }
  return best;
}

// headerRows: the top rows of a page that went over a fax line carry the
// sending station's header line there, which the reference lacks.
inline Mismatch Compare(const cas::Bitmap& page, const GrayImage& reference, int maxShift = 120, int headerRows = 0) {
  constexpr int kCell = 8;
  Mismatch m;
  m.shift = BestShift(page, reference, maxShift);
  const int left = (page.Width() - reference.width) / 2;
  double total = 0;
  int blocks = 0, bad = 0;
  for (int by = 0; by + kCell <= reference.height; by += kCell)
    for (int bx = 0; bx + kCell <= reference.width; bx += kCell) {
      if (by + m.shift < headerRows) continue;
      double pageInk = 0, refInk = 0;
      for (int y = by; y < by + kCell; ++y)
        for (int x = bx; x < bx + kCell; ++x) {
          const int py = y + m.shift, px = x + left;
          if (py < page.Height() && px >= 0 && px < page.Width()) pageInk += page.Black(px, py);
          refInk += (255 - reference.Row(y)[x]) / 255.0;
        }
      const double diff = std::abs(pageInk - refInk) / (kCell * kCell);
      total += diff;
      bad += diff > 1.0 / 3;
      ++blocks;
    }
  m.mean = blocks ? total / blocks : 1;
  m.worstShare = blocks ? double(bad) / blocks : 1;
  return m;
}

inline int InkBlots(const cas::Bitmap& page, int top, int bottom) {
  return support::InkBlots(page.Width(), top, bottom, [&](int x, int y) { return page.Black(x, y); });
}

inline int InkBlots(const GrayImage& picture, int top, int bottom) {
  return support::InkBlots(picture.width, top, bottom, [&](int x, int y) { return picture.Row(y)[x] < 128; });
}

}  // namespace support
