#pragma once
// Fax pages compared pixel by pixel.
#include "platform/cas/pages/pcx.h"

namespace support {

// How many pixels of two pages differ; -1 when their sizes do.
inline int Differing(const cas::Bitmap& a, const cas::Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) differing += a.Black(x, y) != b.Black(x, y);
  return differing;
}

}  // namespace support
