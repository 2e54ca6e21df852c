#pragma once
// DOS packed dates and times, the published file-time formats: the date is
// (year - 1980) * 512 + month * 32 + day, the time hour * 2048 + minute * 32
// + seconds / 2. Files, control files and send schedules all use them.
#include <cstdint>

#include "platform/pc/clock.h"

namespace pc {

// 28 to 31; month 1 to 12.
int DaysInMonth(int year, int month);

struct DosStamp {
  std::uint16_t time = 0, date = 0;

  // The arithmetic as the format gives it, on values as they are: a caller
  // that packs a month of 13 gets what DOS programs got.
  static std::uint16_t PackDate(int year, int month, int day) {
    return static_cast<std::uint16_t>((year - 1980) * 512 + month * 32 + day);
  }
  static std::uint16_t PackTime(int hour, int minute, int second) {
    return static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2);
  }
  static DosStamp Of(const DateTime& t) {
    return {PackTime(t.hour, t.minute, t.second), PackDate(t.year, t.month, t.day)};
  }

  // The fields as stored, whether or not a calendar has them.
  DateTime Unpack() const;
  // A day that exists and a time of day (not month 13, 30 February, 25:00).
  bool Valid() const;
};

}  // namespace pc
