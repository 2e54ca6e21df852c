/*
 * Turns packed DOS stamps into seconds that can be compared; date 0 gives the smallest value, at
 * or before every clock reading.
 */
#include "platform/cas/driver/packed_time.h"

#include <limits>

#include "platform/pc/dos_date.h"

namespace cas {

std::optional<std::int64_t> DueSeconds(std::uint16_t packedDate, std::uint16_t packedTime) {
  if (packedDate == 0) return std::numeric_limits<std::int64_t>::min();
  const pc::DosStamp stamp{packedTime, packedDate};
  if (!stamp.Valid()) return std::nullopt;
  return pc::Clock::ToEpoch(stamp.Unpack());
}

}  // namespace cas
