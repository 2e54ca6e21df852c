#pragma once
// The PC's 1 MiB of conventional memory, addressed segment:offset.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// A far address: segment in the high word, offset in the low word.
using FarPtr = std::uint32_t;

constexpr FarPtr MakeFar(std::uint16_t segment, std::uint16_t offset) {
  return (static_cast<FarPtr>(segment) << 16) | offset;
}
constexpr std::uint16_t SegmentOf(FarPtr p) { return static_cast<std::uint16_t>(p >> 16); }
constexpr std::uint16_t OffsetOf(FarPtr p) { return static_cast<std::uint16_t>(p & 0xFFFF); }

class ConventionalMemory {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;

  ConventionalMemory() : bytes_(kSize, 0) {}

  static constexpr std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
    return ((static_cast<std::uint32_t>(segment) << 4) + offset) & (kSize - 1);
  }

  std::uint8_t Byte(std::uint16_t segment, std::uint16_t offset) const { return bytes_[Linear(segment, offset)]; }
  void SetByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    bytes_[Linear(segment, offset)] = value;
  }
  std::uint16_t Word(std::uint16_t segment, std::uint16_t offset) const;
  void SetWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);

  // Block copies wrap at 1 MiB as the address lines do.
  void Read(std::uint16_t segment, std::uint16_t offset, std::span<std::uint8_t> out) const;
  void Write(std::uint16_t segment, std::uint16_t offset, std::span<const std::uint8_t> in);
  void WriteText(std::uint16_t segment, std::uint16_t offset, std::string_view text);
  // A zero-terminated text, at most max characters when no zero byte comes first.
  std::string ReadZ(std::uint16_t segment, std::uint16_t offset, std::size_t max = 0xFFFF) const;
  // The text followed by a zero byte.
  void WriteZ(std::uint16_t segment, std::uint16_t offset, std::string_view text);

  std::uint8_t* Pointer(std::uint16_t segment, std::uint16_t offset) { return &bytes_[Linear(segment, offset)]; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pc
