#pragma once
// A picture in grey levels, one byte a pixel, 0 black to 255 white: what
// every kind of document is drawn into before it becomes a fax page.
#include <cstdint>
#include <vector>

namespace convert {

inline constexpr std::uint8_t kWhite = 255;

struct GrayImage {
  GrayImage() = default;
  GrayImage(int w, int h, std::uint8_t fill = kWhite)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const std::uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Rows of grey pixels held elsewhere (a renderer's buffer), stride bytes apart.
struct GrayView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
  const std::uint8_t* Row(int y) const { return pixels + y * stride; }
  static GrayView Of(const GrayImage& image) { return {image.pixels.data(), image.width, image.height, image.width}; }
};

// The image at another size: each new pixel the average of the pixels it
// covers when the image shrinks, interpolated between its neighbours when
// it grows.
GrayImage Resample(const GrayImage& image, int width, int height);

}  // namespace convert
