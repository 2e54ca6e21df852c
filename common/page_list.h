#pragma once
// The first record of a document file handed over to the monitor: the
// document's page files by base name. The converter writes it, the monitor
// reads it.
#include <cstddef>
#include <cstdint>

#include "platform/pc/counted_string.h"

namespace common {

inline constexpr std::size_t kMaxPages = 10;

struct PageList {
  std::uint8_t count;                     // 0 to 10
  pc::CountedString<8> pages[kMaxPages];  // base names; empty: the page has no file
};
static_assert(sizeof(PageList) == 91);

}  // namespace common
