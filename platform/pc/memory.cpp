/*
 * Reads and writes words, blocks and texts in the emulated megabyte. Each access turns
 * segment:offset into a linear index below kSize, so no address pair falls outside the array.
 * Words step their offset in 16 bits and stay inside the segment, while blocks run on linearly and
 * wrap only at the end of the megabyte.
 */
#include "platform/pc/memory.h"

#include <algorithm>
#include <cstring>

namespace pc {

std::uint16_t ConventionalMemory::Word(std::uint16_t segment, std::uint16_t offset) const {
  // Low byte first. At offset 0xFFFF the high byte comes from offset 0 of the same segment, not
  // from the next linear address.
  return static_cast<std::uint16_t>(Byte(segment, offset) | (Byte(segment, static_cast<std::uint16_t>(offset + 1)) << 8));
}

void ConventionalMemory::SetWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  SetByte(segment, offset, static_cast<std::uint8_t>(value & 0xFF));
  SetByte(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

// Addresses wrap at the end of the megabyte, so a block is copied in at
// most two pieces.
void ConventionalMemory::Read(std::uint16_t segment, std::uint16_t offset, std::span<std::uint8_t> out) const {
  std::uint32_t at = Linear(segment, offset);
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t piece = std::min<std::size_t>(out.size() - done, kSize - at);
    std::memcpy(out.data() + done, &bytes_[at], piece);
    done += piece;
    // Only the first piece can start above 0: 32 bytes at FFFF:0000 begin at 0xFFFF0, so 16 come
    // from there and 16 from 0.
    at = 0;
  }
}

void ConventionalMemory::Write(std::uint16_t segment, std::uint16_t offset, std::span<const std::uint8_t> in) {
  std::uint32_t at = Linear(segment, offset);
  for (std::size_t done = 0; done < in.size();) {
    const std::size_t piece = std::min<std::size_t>(in.size() - done, kSize - at);
    std::memcpy(&bytes_[at], in.data() + done, piece);
    done += piece;
    at = 0;
  }
}

void ConventionalMemory::WriteText(std::uint16_t segment, std::uint16_t offset, std::string_view text) {
  Write(segment, offset, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string ConventionalMemory::ReadZ(std::uint16_t segment, std::uint16_t offset, std::size_t max) const {
  std::string text;
  std::uint32_t at = Linear(segment, offset);
  while (text.size() < max && bytes_[at] != 0) {
    text.push_back(static_cast<char>(bytes_[at]));
    // The mask wraps 0xFFFFF to 0; it works because kSize is a power of two.
    at = (at + 1) & (kSize - 1);
  }
  return text;
}

void ConventionalMemory::WriteZ(std::uint16_t segment, std::uint16_t offset, std::string_view text) {
  WriteText(segment, offset, text);
  SetByte(segment, static_cast<std::uint16_t>(offset + text.size()), 0);
}

}  // namespace pc
