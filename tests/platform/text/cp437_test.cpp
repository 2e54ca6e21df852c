/*
 * Checks the conversion between code page 437 bytes and Unicode both ways, by chosen characters
 * and by a round trip.
 */
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(Cp437, DrawsFramesShadesAndLettersAsUnicode) {
  struct Case {
    std::uint8_t byte;
    char32_t shown;
  };
  for (const Case& c : {Case{0x00, U' '}, Case{0x01, U'☺'}, Case{0x10, U'►'}, Case{'A', U'A'}, Case{0x7F, U'⌂'},
                        Case{0x81, U'ü'}, Case{0x9E, U'₧'}, Case{0xB0, U'░'}, Case{0xB2, U'▓'}, Case{0xC9, U'╔'},
                        Case{0xCD, U'═'}, Case{0xDA, U'┌'}, Case{0xDB, U'█'}, Case{0xE1, U'ß'}, Case{0xFE, U'■'},
                        Case{0xFF, U'\u00A0'}}) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.shown) << int(c.byte);
  }
}

TEST(Cp437, EveryByteComesBackFromUtf8) {
  std::string all;
  // Starts at 1: byte 0 is shown as a blank, as 20h is, and could not come back as itself.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Cp437, CharactersItLacksBecomeQuestionMarks) {
  // The euro sign has no byte, but β is taken to E1h, the byte shown as ß.
  EXPECT_EQ(Utf8ToCp437("€ ü β"), "? \x81 \xE1");
  // A stray byte that is not UTF-8 is kept as it is.
  EXPECT_EQ(Utf8ToCp437("a\xFFz"), "a\xFFz");
  EXPECT_EQ(Utf8ToCp437("\xC3"), "\xC3");
}

}  // namespace
}  // namespace text
