#pragma once
// Text routines of both programs. Texts are the system's counted strings of
// capacity 255: an argument longer than that is taken as its first 255
// characters, and every result is cut at 255, as every text assignment is.
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

inline constexpr std::size_t kTextCapacity = 255;

// a to z become A to Z; every other byte, national letters included, stays.
std::string UpperText(std::string_view text);

// Blanks and zero bytes removed at both ends, then UpperText.
std::string TrimUpper(std::string_view text);

// The pattern repeated as often as needed and cut to count characters.
// A count of 0 or less, or an empty pattern, gives an empty text; a count
// above 255 gives 255 characters.
std::string RepeatText(std::int16_t count, std::string_view pattern);

// The text cut or filled to width with fill: mode 0 fills on the right,
// mode 1 on both sides (right first, an odd extra on the left), mode 2 and
// above on the left. A width of 0 or less gives an empty text; a width
// above 255 is taken as 255.
std::string PadText(std::string_view text, std::int16_t width, std::uint8_t mode, char fill);

// Every occurrence of search replaced, left to right; the next search starts
// at the inserted replacement. count is only added to. An empty search text
// replaces nothing; when the replacement holds the search text the search
// goes on after the inserted replacement, so every call ends.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement,
                       std::int16_t& count);

// The next item of a separated list. The caller starts position at 0 and
// stops when it is no longer smaller than the length of the list. An empty
// separator gives the rest of the list as one item; position never wraps
// past 255, so a 255-character list ends too.
std::string NextListItem(std::string_view list, std::string_view separator, std::uint8_t& position);

}  // namespace common
