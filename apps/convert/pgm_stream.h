#pragma once
// Grey pages as ghostscript's pgmraw device writes them one after another
// (P5, width, height, 255, the pixels), taken apart as the bytes come.
#include <functional>
#include <string>
#include <string_view>

#include "apps/convert/gray_image.h"

namespace convert {

class PgmStream {
 public:
  explicit PgmStream(std::function<void(GrayImage&&)> page) : page_(std::move(page)) {}
  void Feed(std::string_view bytes);
  // False when the bytes were not pages, or ended inside one.
  bool Whole() const { return !broken_ && !inPage_ && buffer_.empty(); }

 private:
  bool TakeHeader();

  std::function<void(GrayImage&&)> page_;
  std::string buffer_;
  GrayImage current_;
  std::size_t filled_ = 0;
  bool inPage_ = false;
  bool broken_ = false;
};

}  // namespace convert
