#include <setjmp.h>
#include <stdio.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "apps/convert/image_files.h"
#include "platform/cas/pages/pcx.h"

namespace convert {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the reader with the message.
struct JpegErrors {
  jpeg_error_mgr manager;
  jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void JumpBack(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  longjmp(errors->back, 1);
}

// Warnings about a damaged stream would go to standard error; what can be
// read of such a picture is sent.
void Silent(j_common_ptr) {}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// The largest reduction libjpeg offers that still leaves more pixels than
// the fax page has.
unsigned Reduction(const jpeg_decompress_struct& info) {
  unsigned denominator = 1;
  while (denominator < 8 && info.image_width / (denominator * 2) >= static_cast<unsigned>(cas::kFaxWidth) &&
         info.image_height / (denominator * 2) >= static_cast<unsigned>(cas::kFineRows))
    denominator *= 2;
  return denominator;
}

// Only plain data lives in this frame, so the jump back skips no destructor.
bool Decode(FILE* in, GrayImage& image, JpegErrors& errors, long long& width, long long& height) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.output_message = Silent;
  errors.message[0] = '\0';
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, in);
  jpeg_read_header(&info, TRUE);
  width = info.image_width;
  height = info.image_height;
  if (width * height > kMostPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_GRAYSCALE;
  info.scale_num = 1;
  info.scale_denom = Reduction(info);
  jpeg_start_decompress(&info);
  image = GrayImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.Row(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

ImageRead ReadJpeg(const std::filesystem::path& file) {
  const std::unique_ptr<FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
  if (!in) return {std::nullopt, "cannot be opened"};
  GrayImage image;
  JpegErrors errors;
  long long width = 0, height = 0;
  if (Decode(in.get(), image, errors, width, height)) return {std::move(image), ""};
  if (width * height > kMostPixels) return {std::nullopt, TooLargeMessage(width, height)};
  return {std::nullopt, std::string("is a damaged JPEG picture (") + errors.message + ")"};
}

}  // namespace convert
