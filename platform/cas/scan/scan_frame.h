#pragma once
// A frame as a scanner delivers it, and the bilevel fax page made from it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/cas/pages/pcx.h"

namespace cas {

// The four settings of a scan task's settings text "\C=x\B=x\T=x\D=x".
struct ScanLook {
  bool fine = false;      // D=F
  char bright = 'N';      // N, L (light) or D (dark)
  bool highContrast = false;  // C=H
  char tone = 'L';        // L lineart, H halftone, Q quick
};
ScanLook ParseScanLook(std::string_view scanSettings);

struct ScanFrame {
  int width = 0, height = 0;  // pixels
  int depth = 8;              // bits per sample: 1, 8 or 16 (16 in the host's byte order)
  int channels = 1;           // 1 grey, 3 red-green-blue
  int bytesPerLine = 0;
  double dpi = 200;           // both ways
  std::vector<std::uint8_t> data;
  // Whether the scanner already applied brightness and contrast.
  bool brightnessDone = false, contrastDone = false;
};

// Grey level of a pixel, 0 black to 255 white. With depth 1 a set bit is
// black, as SANE's line-art frames have it.
int GreyAt(const ScanFrame& frame, int x, int y);

// The frame laid on a fax page from its top left corner: kFaxWidth across at
// 204 dpi, kFineRows or kNormalRows down; what the frame does not cover is
// white. Lineart and quick cut at a threshold, halftone dithers.
Bitmap FaxPageOf(const ScanFrame& frame, const ScanLook& look);

}  // namespace cas
