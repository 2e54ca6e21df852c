#pragma once
// DOS packed dates and times as a task's send time gives them.
#include <cstdint>
#include <optional>

namespace cas {

// Seconds on the machine clock's scale (pc::Clock::ToEpoch) at which a task
// is due. A date of 0 means "now" (the time is then not looked at); a date
// or time that no calendar has (month 13, 30 February, 25:00) gives nothing.
std::optional<std::int64_t> DueSeconds(std::uint16_t packedDate, std::uint16_t packedTime);

}  // namespace cas
