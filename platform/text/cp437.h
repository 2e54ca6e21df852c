#pragma once
// Code page 437, the PC's character set, to and from Unicode and UTF-8: for
// the screen, the driver's text pages and the converter alike.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// The character a PC shows for the byte (0 shows as a blank, 1..31 and 127
// as the PC's symbols: faces, arrows, the house).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte for a character, if code page 437 has it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

std::string Cp437ToUtf8(std::string_view bytes);
// Characters code page 437 lacks become '?'; bytes that are not valid
// UTF-8 are taken as they are.
std::string Utf8ToCp437(std::string_view text);

// Appends the UTF-8 form of a character.
void AppendUtf8(std::string& out, char32_t character);
// Decodes one UTF-8 character at text[at], moving at past it; nothing when
// the bytes there are not valid UTF-8 (at then moves past one byte).
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at);

}  // namespace text
