/*
 * Checks the clock helpers on a simulated PC, where a ProgramScope makes a test program current
 * before they are called. One test pins the clock and compares finished text and seconds since
 * midnight; the other answers interrupt 0x21 itself, so the expected parts follow directly from
 * register bytes.
 */
#include "common/time_text.h"

#include <gtest/gtest.h>

#include "tests/support/library_pc.h"

namespace common {
namespace {

using support::LibraryPc;

struct Moment {
  pc::DateTime when;
  const char* time;
  const char* date;
  std::int32_t seconds;
};

TEST(TimeAndDateText, FormsFromTheDosClock) {
  const Moment cases[] = {
      {{1994, 3, 7, 9, 5, 3, 42}, "09:05.03", "07-03-1994", 9 * 3600 + 5 * 60 + 3},
      {{2003, 3, 7, 23, 59, 59, 99}, "23:59.59", "07-03-1903", 86399},  // the century is always 19
      {{1980, 1, 1, 0, 0, 0, 0}, "00:00.00", "01-01-1980", 0},
      {{2000, 12, 31, 12, 30, 0, 0}, "12:30.00", "31-12-1900", 45000},
      {{2107, 10, 15, 10, 10, 10, 0}, "10:10.10", "15-10-1907", 36610},
  };
  LibraryPc pc;
  pc::ProgramScope scope(pc.machine.NewProgram("TEST", ""));
  for (const Moment& c : cases) {
    pc.machine.Clock().SetFixed(c.when);
    EXPECT_EQ(TimeText(), c.time);
    EXPECT_EQ(DateText(), c.date);
    EXPECT_EQ(SecondsOfDay(), c.seconds);
  }
}

// The parts come from the registers DOS answers in, whatever its clock holds.
TEST(TimeAndDateParts, TakeTheRegistersDosAnswersIn) {
  LibraryPc pc;
  pc::ProgramScope scope(pc.machine.NewProgram("TEST", ""));
  // The handler captures this by reference, so the loop below can change the year without
  // installing the interrupt again.
  std::uint16_t dosYear = 0;
  pc.machine.InstallInterrupt(0x21, [&](pc::RegisterRecord& r) {
    if (r.AH() == 0x2C) {
      // The hour is in the high byte and the minute in the low one: 0x12 is 18 and 0x07 is 7.
      r.CX = 0x1207;  // 18:07
      r.DX = 0x0637;  // 06.55
    } else if (r.AH() == 0x2A) {
      r.CX = dosYear;
      r.DX = 0x021D;  // 29 February
    }
  });
  std::uint8_t hour, minute, second, hundredths, year, month, day;
  GetTimeParts(hour, minute, second, hundredths);
  EXPECT_EQ(std::vector<int>({hour, minute, second, hundredths}), std::vector<int>({18, 7, 6, 55}));
  // The year part is the remainder after 100, so 2107 gives 7. Month and day pass through
  // unchecked: 29 February is expected even for 1999.
  for (auto [given, expected] : {std::pair{1980, 80}, {1999, 99}, {2000, 0}, {2024, 24}, {2107, 7}}) {
    dosYear = static_cast<std::uint16_t>(given);
    GetDateParts(year, month, day);
    EXPECT_EQ(std::vector<int>({year, month, day}), std::vector<int>({expected, 2, 29})) << given;
  }
}

}  // namespace
}  // namespace common
