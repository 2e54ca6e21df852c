#pragma once
// The hardware cursor's shape through the BIOS video interrupt.
#include <cstdint>

namespace editor {

inline constexpr std::uint16_t kHiddenCursorShape = 0x2000;

// Start scan line in the high byte, end scan line in the low byte.
std::uint16_t GetCursorShape();
void SetCursorShape(std::uint16_t shape);

}  // namespace editor
