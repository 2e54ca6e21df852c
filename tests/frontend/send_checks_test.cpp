// The send form's checks of time and date, without a window.
#include <gtest/gtest.h>

#include "frontend/send_dialog.h"

namespace frontend {
namespace {

TEST(SendChecks, TimeIsHourColonMinuteAndAShortMinuteMeansTens) {
  struct Case {
    const char* typed;
    bool valid;
    const char* stored;
  };
  const Case cases[] = {
      {"12:3", true, "12:30"},  {"12:30", true, "12:30"}, {"00:00", true, "00:00"}, {"23:59", true, "23:59"},
      {"24:00", false, "24:00"}, {"9:30", false, "9:30"},  {"12:60", false, "12:60"}, {"12-30", false, "12-30"},
      {"12:", false, "12:"},     {"", false, ""},           {"ab:cd", false, "ab:cd"},
      // A short minute is checked as the tens it is kept as.
      {"12:5", true, "12:50"},  {"12:7", false, "12:7"},
      // Only digits: a sign or a "$" converts, but is no time.
      {"+9:30", false, "+9:30"}, {"$1:30", false, "$1:30"}, {"12:+5", false, "12:+5"}, {"12: 5", false, "12: 5"},
  };
  for (const auto& c : cases) {
    pc::CountedString<8> time(c.typed);
    EXPECT_EQ(ValidSendTime(time), c.valid) << c.typed;
    EXPECT_EQ(time.View(), c.stored) << c.typed;
  }
}

TEST(SendChecks, DateIsComparedYearMonthDayWithTheCenturyWindow) {
  struct Case {
    const char* date;
    const char* today;
    DateCheck answer;
  };
  const Case cases[] = {
      {"23-03-26", "23-03-26", kSameDay},
      {"24-03-26", "23-03-26", kLater},
      {"22-03-26", "23-03-26", kEarlier},   // yesterday
      {"01-04-26", "23-03-26", kLater},     // the month decides before the day
      {"31-12-25", "23-03-26", kEarlier},
      {"01-01-99", "23-03-26", kEarlier},   // 1999 lies before 2026
      {"01-01-80", "23-03-26", kEarlier},
      {"01-01-79", "23-03-26", kLater},     // 2079
      {"01-01-00", "31-12-99", kLater},     // 2000 after 1999
      {"31-12-99", "01-01-00", kEarlier},
      {"29-02-28", "23-03-26", kLater},     // 2028 is a leap year
      {"29-02-00", "31-12-99", kLater},     // and so is 2000
      {"1A-01-26", "23-03-26", kNotADate},
      {"01/01/26", "23-03-26", kNotADate},
      {"", "23-03-26", kNotADate},
      // Dates the driver could not keep, though every character is a digit or "-".
      {"45-13-26", "23-03-26", kNotADate},
      {"01-13-26", "23-03-26", kNotADate},
      {"00-04-26", "23-03-26", kNotADate},
      {"31-04-26", "23-03-26", kNotADate},
      {"29-02-27", "23-03-26", kNotADate},
      {"1-3-27", "23-03-26", kNotADate},
      {"01-03-2027", "23-03-26", kNotADate},
      {"--------", "23-03-26", kNotADate},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckSendDate(c.date, c.today), c.answer) << c.date << " / " << c.today;
}

TEST(SendChecks, TheCurrentMinuteStillLiesInTheFuture) {
  // The clock's text is HH:MM.SS; ":" sorts after ".", so the minute that
  // is running counts as still to come.
  EXPECT_TRUE(SendTimeInFuture("14:30", "23-03-26", "23-03-26", "14:30.59"));
  EXPECT_TRUE(SendTimeInFuture("14:31", "23-03-26", "23-03-26", "14:30.15"));
  EXPECT_FALSE(SendTimeInFuture("14:29", "23-03-26", "23-03-26", "14:30.15"));
  EXPECT_TRUE(SendTimeInFuture("09:00", "24-03-26", "23-03-26", "14:30.15"));
  EXPECT_FALSE(SendTimeInFuture("23:59", "22-03-26", "23-03-26", "14:30.15"));
}

}  // namespace
}  // namespace frontend
