/*
 * Unpacks the two 16-bit words of a stamp into calendar fields and checks those fields against the
 * calendar and the clock.
 */
#include "platform/pc/dos_date.h"

namespace pc {

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

DateTime DosStamp::Unpack() const {
  DateTime when;
  when.year = 1980 + (date >> 9);
  when.month = (date >> 5) & 0x0F;
  when.day = date & 0x1F;
  when.hour = time >> 11;
  when.minute = (time >> 5) & 0x3F;
  when.second = (time & 0x1F) * 2;
  return when;
}

bool DosStamp::Valid() const {
  const DateTime when = Unpack();
  // The month field can hold 0 to 15, so it is checked before DaysInMonth uses it as a table
  // index.
  if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > DaysInMonth(when.year, when.month)) return false;
  return when.hour <= 23 && when.minute <= 59 && when.second <= 59;
}

}  // namespace pc
