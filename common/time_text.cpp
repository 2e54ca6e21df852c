#include "common/time_text.h"

#include "platform/rtl/dos_unit.h"

namespace common {

namespace {

// 7 becomes "07"; 10 and above go out unchanged.
std::string TwoDigits(unsigned value) {
  std::string text = std::to_string(value);
  if (value < 10) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

void GetTimeParts(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second, std::uint8_t& hundredths) {
  std::uint16_t h = 0, m = 0, s = 0, hs = 0;
  rtl::GetTime(h, m, s, hs);
  hour = static_cast<std::uint8_t>(h);
  minute = static_cast<std::uint8_t>(m);
  second = static_cast<std::uint8_t>(s);
  hundredths = static_cast<std::uint8_t>(hs);
}

void GetDateParts(std::uint8_t& year, std::uint8_t& month, std::uint8_t& day) {
  std::uint16_t fullYear = 0, m = 0, d = 0, weekday = 0;
  rtl::GetDate(fullYear, m, d, weekday);
  // Two digits whatever the century; DOS dates reach 2107, so take off
  // hundreds until the year fits.
  int shortYear = static_cast<int>(fullYear) - 1900;
  while (shortYear > 99) shortYear -= 100;
  year = static_cast<std::uint8_t>(shortYear < 0 ? 0 : shortYear);
  month = static_cast<std::uint8_t>(m);
  day = static_cast<std::uint8_t>(d);
}

std::string TimeText() {
  std::uint8_t hour, minute, second, hundredths;
  GetTimeParts(hour, minute, second, hundredths);
  return TwoDigits(hour) + ":" + TwoDigits(minute) + "." + TwoDigits(second);
}

std::string DateText() {
  std::uint8_t year, month, day;
  GetDateParts(year, month, day);
  return TwoDigits(day) + "-" + TwoDigits(month) + "-19" + TwoDigits(year);
}

// Runs from 0 to 86399: 23:59.59 gives 82800 + 3540 + 59, too much for 16 bits, hence the 32-bit
// result.
std::int32_t SecondsOfDay() {
  std::uint8_t hour, minute, second, hundredths;
  GetTimeParts(hour, minute, second, hundredths);
  return static_cast<std::int32_t>(hour) * 3600 + static_cast<std::int32_t>(minute) * 60 + second;
}

}  // namespace common
