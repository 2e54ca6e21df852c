#pragma once
// The colours the environment draws with (PC attribute bytes).
#include <cstdint>

namespace env::colour {

// A blank desktop: a terminal clears it in its colour in a few bytes, where
// a pattern would cost three bytes a cell.
inline constexpr std::uint8_t kDesktopChar = ' ';
inline constexpr std::uint8_t kDesktop = 0x17;
inline constexpr std::uint8_t kText = 0x70;          // black on light grey
inline constexpr std::uint8_t kFrameActive = 0x7F;
inline constexpr std::uint8_t kFrameInactive = 0x78;
inline constexpr std::uint8_t kBar = 0x2F;           // white on green
inline constexpr std::uint8_t kField = 0x1F;         // white on blue
inline constexpr std::uint8_t kStatusText = 0x30;    // black on cyan
inline constexpr std::uint8_t kStatusFrame = 0x3F;
inline constexpr std::uint8_t kDosText = 0x07;

}  // namespace env::colour
