#pragma once
// Expanded memory (LIM EMS, INT 67h): detected at start-up, refused with
// "/NOEMS" as the first parameter, recorded handles released at the end.
#include <array>
#include <cstdint>

namespace common {

// 256 bits, bit n is bit n mod 16 of word n div 16.
class EmsHandleBits {
 public:
  void Add(std::uint8_t handle) { words_[handle / 16] |= static_cast<std::uint16_t>(1u << (handle % 16)); }
  void Remove(std::uint8_t handle) { words_[handle / 16] &= static_cast<std::uint16_t>(~(1u << (handle % 16))); }
  bool Has(std::uint8_t handle) const { return (words_[handle / 16] >> (handle % 16)) & 1u; }
  void Clear() { words_.fill(0); }
  const std::array<std::uint16_t, 16>& Words() const { return words_; }

 private:
  std::array<std::uint16_t, 16> words_{};
};
static_assert(sizeof(EmsHandleBits) == 32);

void InitExpandedMemory();
// The exit procedure InitExpandedMemory installs: EMS function 45h for each
// recorded handle, lowest first.
void ReleaseExpandedMemory();

bool EmsAvailable();
std::uint16_t EmsPageFrame();
EmsHandleBits& EmsHandleSet();

}  // namespace common
