/*
 * Turns a packed DOS date and time into epoch seconds, refusing fields that name no real moment.
 */
#include "platform/cas/packed_time.h"

#include <limits>

#include "platform/pc/clock.h"

namespace cas {

namespace {

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::int64_t> DueSeconds(std::uint16_t packedDate, std::uint16_t packedTime) {
  // A zero date gives the lowest value, which no later time can precede, whatever packedTime
  // holds.
  if (packedDate == 0) return std::numeric_limits<std::int64_t>::min();
  pc::DateTime when;
  when.year = 1980 + (packedDate >> 9);
  when.month = (packedDate >> 5) & 0x0F;
  when.day = packedDate & 0x1F;
  when.hour = packedTime >> 11;
  when.minute = (packedTime >> 5) & 0x3F;
  // Seconds are stored halved: 0x5A6F with 0x73C5 is 2025-03-15 14:30:10. Stored 30 and 31 give 60
  // and 62, refused below.
  when.second = (packedTime & 0x1F) * 2;
  if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > DaysInMonth(when.year, when.month))
    return std::nullopt;
  if (when.hour > 23 || when.minute > 59 || when.second > 59) return std::nullopt;
  return pc::Clock::ToEpoch(when);
}

}  // namespace cas
