/*
 * Checks the packing of typed times and dates into 16-bit DOS words, including empty and partial
 * texts.
 */
#include <gtest/gtest.h>

#include "queue/submission.h"

namespace queue {
namespace {

// The hour counts 2048 and the minute 32: 14:30 is 28672 + 960 = 29632. An unreadable or absent
// part counts as zero, so "9" is nine o'clock.
TEST(PackTime, HourAndMinuteWithoutSeconds) {
  struct Case {
    const char* text;
    std::uint16_t packed;
  };
  for (const Case c : {Case{"14:30", 29632}, Case{"", 0}, Case{"00:01", 32}, Case{"23:59", 23 * 2048 + 59 * 32},
                       Case{"xx:30", 30 * 32}, Case{"9", 9 * 2048}}) {
    EXPECT_EQ(PackTime(c.text), c.packed) << c.text;
  }
}

// The word is years since 1980 times 512, plus month times 32, plus day: 07-03-94 gives 14 * 512 +
// 96 + 7 = 7271. Years below 80 belong to the next century, so 26 counts as 46. An empty date
// becomes 1 January 1980, which is 33, and not zero.
TEST(PackDate, TwoDigitYearsFrom1980To2079) {
  struct Case {
    const char* text;
    std::uint16_t packed;
  };
  for (const Case c : {Case{"07-03-94", 7271}, Case{"07-03-03", 11879}, Case{"", 33}, Case{"01-01-80", 33},
                       Case{"31-12-99", 19 * 512 + 12 * 32 + 31}, Case{"01-01-00", 20 * 512 + 32 + 1},
                       Case{"03-04-26", 46 * 512 + 4 * 32 + 3}, Case{"31-12-79", 99 * 512 + 12 * 32 + 31}}) {
    EXPECT_EQ(PackDate(c.text), c.packed) << c.text;
  }
}

}  // namespace
}  // namespace queue
