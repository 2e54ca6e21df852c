/*
 * Converts between text and 16-bit or 32-bit numbers. IntOf reads in one pass and reports failure
 * through a position instead of an exception; the other functions build text and cannot fail on a
 * value. Lengths are held to 255 characters, both for the text read and for the padding.
 */
#include "common/numbers.h"

#include <algorithm>
#include <string>

namespace common {

namespace {

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Padded(std::string digits, std::int16_t width) {
  // A width of zero or less adds nothing; IntText(-5, 4) gives two blanks and "-5".
  const std::size_t wanted = width <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(width), 255);
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), ' ');
  return digits;
}

// Turns a 0-based index into the 1-based position; for "12x" the index 2 is reported as 3.
std::int16_t Failed(std::size_t index, std::int16_t& errorPosition) {
  errorPosition = static_cast<std::int16_t>(index + 1);
  return 0;
}

}  // namespace

std::int16_t IntOf(std::string_view text, std::int16_t& errorPosition) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 255));
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  bool hex = false;
  if (at < text.size() && text[at] == '$') {
    hex = true;
    ++at;
  }
  // A lone "-" ends here with position 2, one past its end.
  if (at == text.size()) return Failed(at, errorPosition);  // no digit at all

  // Read in 32 bits: a magnitude past 31 bits fails at the digit that made it.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at], hex);
    if (digit < 0) return Failed(at, errorPosition);
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Tested at each digit, so the 64-bit magnitude cannot overflow; "2147483648" fails at
    // position 10, while "-2147483648" passes.
    if (magnitude > limit) return Failed(at, errorPosition);
  }
  errorPosition = 0;
  const std::uint32_t bits = static_cast<std::uint32_t>(negative ? (0 - magnitude) : magnitude);
  // Larger values wrap without an error: "70000" gives 4464 and "$FFFF" gives -1.
  return static_cast<std::int16_t>(bits & 0xFFFF);
}

std::string IntText(std::int16_t value, std::int16_t width) { return Padded(std::to_string(value), width); }

std::string LongText(std::int32_t value, std::int16_t width) { return Padded(std::to_string(value), width); }

std::string HexWord(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int nibble = 0; nibble < 4; ++nibble) out[3 - nibble] = kDigits[(value >> (4 * nibble)) & 0xF];
  return out;
}

}  // namespace common
