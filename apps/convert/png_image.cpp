/*
 * Reads a PNG with libpng's simplified interface in two steps: the header, whose size is checked
 * before pixels are allocated, then the pixels, converted to 8-bit grey.
 */
#include <png.h>

#include "apps/convert/image_files.h"

namespace convert {

std::string TooLargeMessage(long long width, long long height) {
  return "is a picture too large to fax (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)";
}

ImageRead ReadPng(const std::filesystem::path& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str()))
    return {std::nullopt, std::string("is not a PNG picture that can be read (") + png.message + ")"};
  if (static_cast<long long>(png.width) * png.height > kMostPixels) {
    // libpng releases its state itself when a step fails or the read finishes; leaving between the
    // two steps has to release it here.
    png_image_free(&png);
    return {std::nullopt, TooLargeMessage(png.width, png.height)};
  }
  png.format = PNG_FORMAT_GRAY;
  GrayImage image(static_cast<int>(png.width), static_cast<int>(png.height));
  // A transparent picture lies on white paper.
  const png_color paper{255, 255, 255};
  if (!png_image_finish_read(&png, &paper, image.pixels.data(), 0, nullptr))
    return {std::nullopt, std::string("is a damaged PNG picture (") + png.message + ")"};
  return {std::move(image), ""};
}

}  // namespace convert
