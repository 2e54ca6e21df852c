#pragma once
// The front-end's in-memory log of what happened during the run.
#include <array>
#include <cstdint>

#include "platform/pc/counted_string.h"

namespace common {

struct MessageLog {
  static constexpr std::uint8_t kLines = 15;
  static constexpr std::size_t kLineLength = 75;
  std::uint8_t lineCount = 0;  // lines[0 .. lineCount-1] hold the log, oldest first
  std::array<pc::CountedString<kLineLength>, kLines> lines{};
};

}  // namespace common
