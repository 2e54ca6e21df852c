#pragma once
// Grey to black and white for the fax line. Line art (text, rules, drawings)
// is cut at mid-grey, so that its edges stay sharp; photographs and grey
// fills are dithered (error diffusion), so that their greys show as dots.
// Which is which is judged per 16x16 block by how much of it is grey, and
// a photograph takes in the inked blocks that touch it.
#include "apps/convert/gray_image.h"
#include "apps/convert/drawn_columns.h"
#include "platform/cas/pages/pcx.h"

namespace convert {

inline constexpr int kBlock = 16;
inline constexpr std::uint8_t kInkBelow = 128;  // darker than this is black in line art

// What is known of a picture before it is looked at (a rendered page's).
struct PictureKnown {
  // Of the picture's size: pixels already black (text set in black and
  // white). They are black on the page, and count as black in the picture.
  const cas::Bitmap* ink = nullptr;
  // The columns of each band of kBlock rows outside which the picture is paper.
  const DrawnColumns* drawn = nullptr;
};

// The picture in the middle of a page pageWidth pixels wide, white around
// it; a wider picture is cut at both sides.
cas::Bitmap Binarize(const GrayView& picture, int pageWidth, const PictureKnown& known = {});

}  // namespace convert
