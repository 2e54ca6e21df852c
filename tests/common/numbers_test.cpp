/*
 * Checks the conversions between text and numbers, including the ranges where 16-bit and 32-bit
 * values part ways.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(IntOf, ConvertsOrReportsTheFirstBadCharacter) {
  // Position 0 means success; otherwise it is the 1-based place of the first bad character, and
  // the value is 0. Text that stops too early points one past its end, so three blanks give 4.
  // "-2147483648" is a success whose low word happens to be 0.
  struct Case {
    std::string text;
    std::int16_t value, position;
  } cases[] = {
      {"  42", 42, 0},
      {"4x", 0, 2},
      {"", 0, 1},
      {"$1F", 31, 0},
      {"$1f", 31, 0},
      {"70000", 4464, 0},  // read in 32 bits, the low word kept
      {"-12", -12, 0},
      {"+7", 7, 0},
      {"-$10", -16, 0},
      {"   ", 0, 4},
      {"-", 0, 2},
      {"$", 0, 2},
      {"42 ", 0, 3},  // the digits must run to the end
      {"1F", 0, 2},   // hex only after "$"
      {"$G", 0, 2},
      {"+-1", 0, 2},
      {"2147483647", -1, 0},
      {"2147483648", 0, 10},  // past 31 bits
      {"-2147483648", 0, 0},
      {"$80000000", 0, 9},
      {"99999999999", 0, 10},
  };
  for (const Case& c : cases) {
    // A value no case expects, so IntOf must store a position on success as well.
    std::int16_t position = -5;
    EXPECT_EQ(IntOf(c.text, position), c.value) << '"' << c.text << '"';
    EXPECT_EQ(position, c.position) << '"' << c.text << '"';
  }
}

TEST(IntText, PadsOnTheLeftAndNeverCuts) {
  EXPECT_EQ(IntText(7, 3), "  7");
  EXPECT_EQ(IntText(-12, 0), "-12");
  EXPECT_EQ(IntText(12345, 2), "12345");
  EXPECT_EQ(IntText(-32768, 0), "-32768");
  EXPECT_EQ(IntText(5, -4), "5");
  // A width of 300 is held to 255 characters, and a negative width pads nothing.
  EXPECT_EQ(IntText(1, 300).size(), 255u);
  EXPECT_EQ(LongText(1234567, 0), "1234567");
  // Written as a subtraction because 2147483648 does not fit an int before the minus sign applies.
  EXPECT_EQ(LongText(-2147483647 - 1, 12), " -2147483648");
}

TEST(HexWord, FourUpperCaseDigits) {
  EXPECT_EQ(HexWord(18), "0012");
  EXPECT_EQ(HexWord(65535), "FFFF");
  EXPECT_EQ(HexWord(0), "0000");
  EXPECT_EQ(HexWord(0xABC0), "ABC0");
}

}  // namespace
}  // namespace common
