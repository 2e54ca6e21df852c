/*
 * Turns a scan's settings text into a ScanLook and a scanned frame into a bilevel fax page.
 * FaxPageOf walks the pixels of the page, not of the frame: it maps each one back to a frame pixel
 * by the ratio of the resolutions, takes its grey level, corrects it and compares it with a
 * threshold. Nothing is kept between calls.
 */
#include "platform/cas/scan/scan_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace cas {

namespace {

char LetterOf(std::string_view settings, char key, char otherwise) {
  const std::string tag = {'\\', key, '='};
  // The value is the one character after the equals sign: "\D=F" gives F for key D. A tag that
  // ends the text counts as absent.
  const auto at = settings.find(tag);
  return at == std::string_view::npos || at + 3 >= settings.size() ? otherwise : settings[at + 3];
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr double kHorizontalDpi = 204, kFineDpi = 196, kNormalDpi = 98;

int Sample(const ScanFrame& f, int x, int y, int channel) {
  const std::size_t row = static_cast<std::size_t>(y) * f.bytesPerLine;
  const std::size_t index = static_cast<std::size_t>(x) * f.channels + channel;
  switch (f.depth) {
    case 1: return (f.data[row + index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;
    case 16: {
      // Copied bytewise because the sample may lie at an odd address. The high byte is the grey
      // level, so 0x8000 gives 128.
      std::uint16_t v;
      std::memcpy(&v, &f.data[row + index * 2], 2);
      return v >> 8;
    }
    default: return f.data[row + index];
  }
}

// The grey level after the brightness and contrast the scanner did not do.
int Adjusted(const ScanFrame& f, const ScanLook& look, int grey) {
  double g = grey;
  // Contrast stretches around the middle: 100 becomes 86 and 200 becomes 236. Brightness is added
  // afterwards, so it is not stretched too.
  if (!f.contrastDone && look.highContrast) g = (g - 128) * 1.5 + 128;
  if (!f.brightnessDone) g += look.bright == 'L' ? 40 : look.bright == 'D' ? -40 : 0;
  return std::clamp(static_cast<int>(g), 0, 255);
}

}  // namespace

ScanLook ParseScanLook(std::string_view settings) {
  ScanLook look;
  look.fine = LetterOf(settings, 'D', 'N') == 'F';
  look.bright = LetterOf(settings, 'B', 'N');
  look.highContrast = LetterOf(settings, 'C', 'N') == 'H';
  look.tone = LetterOf(settings, 'T', 'L');
  return look;
}

int GreyAt(const ScanFrame& frame, int x, int y) {
  if (frame.channels < 3) return Sample(frame, x, y, 0);
  return (Sample(frame, x, y, 0) * 30 + Sample(frame, x, y, 1) * 59 + Sample(frame, x, y, 2) * 11) / 100;
}

Bitmap FaxPageOf(const ScanFrame& frame, const ScanLook& look) {
  Bitmap page(kFaxWidth, look.fine ? kFineRows : kNormalRows);
  const double rowsDpi = look.fine ? kFineDpi : kNormalDpi;
  const std::size_t need = static_cast<std::size_t>(frame.bytesPerLine) * std::max(frame.height, 0);
  // Sample checks no bounds, so a frame with fewer bytes than its rows need gives a blank page.
  if (frame.width <= 0 || frame.dpi <= 0 || frame.data.size() < need) return page;
  const bool halftone = look.tone == 'H';
  for (int y = 0; y < page.Height(); ++y) {
    const int sy = static_cast<int>(y * frame.dpi / rowsDpi);
    if (sy >= frame.height) break;
    for (int x = 0; x < page.Width(); ++x) {
      const int sx = static_cast<int>(x * frame.dpi / kHorizontalDpi);
      if (sx >= frame.width) break;
      const int grey = Adjusted(frame, look, GreyAt(frame, sx, sy));
      // The halftone thresholds run from 8 to 248 in steps of 16, so pure black always prints and
      // pure white never does.
      const int threshold = halftone ? kBayer[y % 4][x % 4] * 16 + 8 : 128;
      if (grey < threshold) page.SetBlack(x, y);
    }
  }
  return page;
}

}  // namespace cas
