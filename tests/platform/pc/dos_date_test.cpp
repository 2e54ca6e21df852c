/*
 * Checks the 16-bit DOS date and time words: one test packs a date and unpacks it again, the other
 * builds words from raw fields and asks whether a calendar has them.
 */
#include "platform/pc/dos_date.h"

#include <gtest/gtest.h>

namespace {

TEST(DosStamp, PacksAndUnpacksTheFieldsOfTheFormat) {
  const pc::DosStamp stamp = pc::DosStamp::Of(pc::DateTime{2026, 12, 22, 9, 7, 59});
  // Years count from 1980, so 2026 is stored as 46, above four bits of month and five of day.
  EXPECT_EQ(stamp.date, (46 << 9) | (12 << 5) | 22);
  EXPECT_EQ(stamp.time, (9 << 11) | (7 << 5) | 29);
  const pc::DateTime back = stamp.Unpack();
  EXPECT_EQ(back.year, 2026);
  EXPECT_EQ(back.month, 12);
  EXPECT_EQ(back.day, 22);
  EXPECT_EQ(back.hour, 9);
  EXPECT_EQ(back.minute, 7);
  EXPECT_EQ(back.second, 58);  // two-second steps
}

TEST(DosStamp, OnlyDaysAndTimesACalendarHasAreValid) {
  struct Case {
    int year, month, day, hour, minute;
    bool valid;
  } cases[] = {
      {2024, 2, 29, 0, 0, true},   {2023, 2, 29, 0, 0, false}, {2000, 2, 29, 0, 0, true},
      {2100, 2, 29, 0, 0, false},  {2024, 4, 31, 0, 0, false}, {2024, 13, 1, 0, 0, false},
      {2024, 0, 1, 0, 0, false},   {2024, 1, 0, 0, 0, false},  {2024, 12, 31, 23, 59, true},
      {2024, 1, 1, 24, 0, false},  {2024, 1, 1, 0, 60, false},
  };
  for (const Case& c : cases) {
    // The time word comes first. Month 13, hour 24 and minute 60 still fit their 4, 5 and 6 bits,
    // so they reach Valid unchanged.
    const pc::DosStamp stamp{pc::DosStamp::PackTime(c.hour, c.minute, 0), pc::DosStamp::PackDate(c.year, c.month, c.day)};
    EXPECT_EQ(stamp.Valid(), c.valid) << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
  }
}

}  // namespace
