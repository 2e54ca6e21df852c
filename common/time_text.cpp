/*
 * Reads the DOS clock and calendar into bytes and builds the texts and the second count from them,
 * asking DOS anew on each call, so a date and a time taken in two calls may lie on either side of
 * midnight.
 */
#include "common/time_text.h"

#include "platform/pc/machine.h"

namespace common {

namespace {

constexpr std::uint8_t kDos = 0x21;

// 7 becomes "07"; 10 and above go out unchanged.
std::string TwoDigits(unsigned value) {
  std::string text = std::to_string(value);
  if (value < 10) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

void GetTimeParts(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second, std::uint8_t& hundredths) {
  pc::RegisterRecord r;
  r.SetAH(0x2C);
  pc::Intr(kDos, r);
  hour = r.CH();
  minute = r.CL();
  second = r.DH();
  hundredths = r.DL();
}

void GetDateParts(std::uint8_t& year, std::uint8_t& month, std::uint8_t& day) {
  pc::RegisterRecord r;
  r.SetAH(0x2A);
  pc::Intr(kDos, r);
  // Two digits whatever the century; DOS dates reach 2107, so take off
  // hundreds until the year fits.
  int shortYear = static_cast<int>(r.CX) - 1900;
  while (shortYear > 99) shortYear -= 100;
  // 2026 gives 126, then 26; a year before 1900 is stored as 0.
  year = static_cast<std::uint8_t>(shortYear < 0 ? 0 : shortYear);
  month = r.DH();
  day = r.DL();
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
