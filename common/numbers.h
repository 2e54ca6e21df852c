#pragma once
// Number conversions of both programs.
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Leading blanks, an optional sign, then decimal digits or "$" and hex
// digits, to the end of the text. On success errorPosition is 0 and the
// result is the low 16 bits; on failure the result is 0 and errorPosition is
// the 1-based index of the first character that is not part of a number
// (1 for an empty text).
std::int16_t IntOf(std::string_view text, std::int16_t& errorPosition);

// Decimal with a leading "-" when negative, blanks in front up to width;
// a longer number is never cut.
std::string IntText(std::int16_t value, std::int16_t width);
std::string LongText(std::int32_t value, std::int16_t width);

// Four upper-case hex digits, most significant first.
std::string HexWord(std::uint16_t value);

}  // namespace common
