/*
 * Two tables give the Unicode character for a byte, and a map built from them on first use leads
 * back to the byte. The string conversions walk their input one character at a time through these
 * lookups and the UTF-8 encoder and decoder. Bytes 1 to 255 survive the trip to UTF-8 and back;
 * byte 0 returns as 32, because it is drawn as a blank.
 */
#include "platform/text/cp437.h"

#include <array>
#include <unordered_map>

namespace text {

namespace {

// Bytes 0..31 as the PC draws them (0 as a blank).
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Indexed by the byte minus 128, so the order matters: an entry moved here changes the conversion
// in both directions.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Built by the first lookup and never deleted, so it stays usable while other static objects are
// destroyed at exit.
const std::unordered_map<char32_t, std::uint8_t>& Reverse() {
  static const auto* table = [] {
    auto* map = new std::unordered_map<char32_t, std::uint8_t>;
    // Byte 0 is left out: it shows as the same blank as 32, and emplace keeps the first entry for
    // a key, so U+0020 would otherwise lead to 0.
    for (unsigned b = 1; b < 256; ++b) map->emplace(Cp437ToUnicode(static_cast<std::uint8_t>(b)), b);
    // The letters people type for the ones the PC draws alike.
    map->emplace(0x03B2, 0xE1);  // beta as sharp s
    map->emplace(0x2126, 0xEA);  // ohm sign as omega
    return map;
  }();
  return *table;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t character) {
  // Characters below 128 skip the table, so a line end stays byte 10. U+25D9, the symbol byte 10
  // is drawn as, reaches the same byte through the table.
  if (character < 128 && character != 0) return static_cast<std::uint8_t>(character);
  if (character == 0) return std::uint8_t{0};
  const auto& table = Reverse();
  if (auto it = table.find(character); it != table.end()) return it->second;
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+2302 becomes E2 8C 82: the top four bits go into the lead byte, then six bits into each of
    // the two after it.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The lead byte is read unchecked, so at must be below text.size().
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    ++at;
    return std::nullopt;
  }
  // The last byte needed is at + extra; a sequence cut off by the end of the text is refused
  // before that byte is read.
  if (at + static_cast<std::size_t>(extra) >= text.size()) {
    ++at;
    return std::nullopt;
  }
  for (int i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      // Only the lead byte is passed over, so E2 41 gives nothing once and then the letter A.
      ++at;
      return std::nullopt;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms are not characters.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // C0 80 would decode to 0, below the 0x80 where two-byte forms begin, and is refused.
  if (c < kLeast[extra]) {
    ++at;
    return std::nullopt;
  }
  at += static_cast<std::size_t>(extra) + 1;
  return c;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(b)));
  return out;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const std::optional<char32_t> c = DecodeUtf8(text, at);
    if (!c) {
      // C3 A9 decodes to U+00E9 and comes out as 0x82, but a lone 0x82 cannot lead a character and
      // is copied from start, since at has already moved on.
      out.push_back(text[start]);
      continue;
    }
    const std::optional<std::uint8_t> b = UnicodeToCp437(*c);
    out.push_back(b ? static_cast<char>(*b) : '?');
  }
  return out;
}

}  // namespace text
