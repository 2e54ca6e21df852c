#pragma once
// The time at which the tests' clocks stand, unless a test is about a date:
// one fixed moment, so that texts with a date in them read the same in
// every test.
#include "platform/pc/clock.h"

namespace support {

inline constexpr pc::DateTime kTestDate{2026, 12, 22, 9, 7, 0};

}  // namespace support
