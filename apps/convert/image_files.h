#pragma once
// Pictures read into grey: PNG (libpng) and JPEG (libjpeg). TIFF files have
// their own reader, tiff_pages.h, for their many pages.
#include <filesystem>
#include <optional>
#include <string>

#include "apps/convert/gray_image.h"

namespace convert {

// Larger pictures are refused rather than read into memory.
inline constexpr long long kMostPixels = 50'000'000;

struct ImageRead {
  std::optional<GrayImage> image;
  std::string error;  // when there is no image
};

ImageRead ReadPng(const std::filesystem::path& file);
// Decoded at a fraction of its size when it is much larger than a fax page.
ImageRead ReadJpeg(const std::filesystem::path& file);

std::string TooLargeMessage(long long width, long long height);

}  // namespace convert
