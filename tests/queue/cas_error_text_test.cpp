/*
 * Checks the text for a CAS result code: zero and known negative codes have wording, positive
 * values become four hex digits, and unknown negative codes show their magnitude in hex.
 */
#include "queue/cas_error_text.h"

#include <gtest/gtest.h>

namespace queue {
namespace {

TEST(CasErrorText, HandlesTextsAndUnknownCodes) {
  struct Case {
    std::int16_t code;
    const char* text;
  };
  // 18 is 12h, so it reads 0012, and -1033 gives 0409 because 1033 is 409h. -32768 has no positive
  // 16-bit counterpart, yet its magnitude must come out as 8000. The odd spelling and the trailing
  // blanks are part of the expected texts.
  const Case cases[] = {
      {18, "0012"},
      {32767, "7FFF"},
      {0, "No error"},
      {-2, "Bad scanline count"},
      {-514, "Event not found (invlaid event handle)"},
      {-1032, "No response from remote unit after sending data "},
      {-1044, "Invalid command from remote after receiving data "},
      {-1124, "User canceled event"},
      {-1, "Error codes: 0001"},
      {-8, "Error codes: 0008"},
      {-1033, "Error codes: 0409"},
      {-32768, "Error codes: 8000"},
  };
  for (const Case& c : cases) EXPECT_EQ(CasErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace queue
