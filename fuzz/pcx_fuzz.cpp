// PCX pages as documents name them: the header check and the whole decoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/cas/pages/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const bool valid = cas::PcxHeaderValid(bytes);
  if (std::optional<cas::Bitmap> page = cas::DecodePcx(bytes)) {
    if (!valid) __builtin_trap();  // a decoded page always had a valid header
    for (int y = 0; y < page->Height(); y += 97) (void)page->Row(y);
  }
  return 0;
}
