#include "apps/convert/pgm_stream.h"

#include <cctype>
#include <cstring>

namespace convert {

namespace {

constexpr int kMostSide = 20000;

// The header's next number, past blanks and comment lines; -1 when the
// header is not all there yet, -2 when it is not a number.
int NextNumber(const std::string& text, std::size_t& at) {
  while (at < text.size()) {
    if (text[at] == '#') {
      const std::size_t end = text.find('\n', at);
      if (end == std::string::npos) return -1;
      at = end + 1;
    } else if (std::isspace(static_cast<unsigned char>(text[at]))) {
      ++at;
    } else {
      break;
    }
  }
  int value = 0;
  const std::size_t start = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value <= kMostSide)
    value = value * 10 + (text[at++] - '0');
  if (at == text.size()) return -1;  // the number may go on
  return at == start ? -2 : value;
}

}  // namespace

bool PgmStream::TakeHeader() {
  if (buffer_.size() < 2) return false;
  if (buffer_.compare(0, 2, "P5") != 0) {
    broken_ = true;
    return false;
  }
  std::size_t at = 2;
  const int width = NextNumber(buffer_, at);
  const int height = width < 0 ? width : NextNumber(buffer_, at);
  const int most = height < 0 ? height : NextNumber(buffer_, at);
  if (width == -1 || height == -1 || most == -1 || at >= buffer_.size()) return false;
  if (width <= 0 || height <= 0 || width > kMostSide || height > kMostSide || most != 255) {
    broken_ = true;
    return false;
  }
  current_ = GrayImage(width, height);
  filled_ = 0;
  inPage_ = true;
  buffer_.clear();  // one blank ends the header, and it was the last byte
  return true;
}

void PgmStream::Feed(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    if (!inPage_) {
      // A header is a few dozen bytes: taken one at a time until it is whole.
      buffer_ += bytes.front();
      bytes.remove_prefix(1);
      TakeHeader();
      continue;
    }
    const std::size_t take = std::min(bytes.size(), current_.pixels.size() - filled_);
    std::memcpy(current_.pixels.data() + filled_, bytes.data(), take);
    filled_ += take;
    bytes.remove_prefix(take);
    if (filled_ == current_.pixels.size()) {
      inPage_ = false;
      page_(std::move(current_));
    }
  }
}

}  // namespace convert
