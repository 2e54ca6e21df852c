#pragma once
// The moment every test's clock stands still at, so that stamps, log lines
// and file times come out the same on every run.
#include "platform/pc/clock.h"

namespace support {

inline const pc::DateTime kTestDate{2026, 4, 3, 9, 7, 30};

}  // namespace support
