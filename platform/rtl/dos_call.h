#pragma once
// How the runtime talks to DOS: registers through INT 21h, names and data
// through the current program's transfer buffer.
#include <cstdint>
#include <string_view>

#include "platform/pc/machine.h"

namespace rtl {

// Where in the transfer buffer each kind of argument goes.
inline constexpr std::uint16_t kNameOffset = 0x0000;
inline constexpr std::uint16_t kSecondNameOffset = 0x0100;
inline constexpr std::uint16_t kDtaOffset = 0x0200;
inline constexpr std::uint16_t kDataOffset = 0x0400;
inline constexpr std::uint16_t kDataSize = pc::ProgramContext::kTransferSize - kDataOffset;

std::uint16_t TransferSegment();
// Calls INT 21h; the carry flag comes back in regs.
pc::RegisterRecord DosCall(pc::RegisterRecord regs);
inline pc::RegisterRecord DosCall(std::uint8_t function, std::uint8_t al = 0) {
  pc::RegisterRecord regs;
  regs.AX = static_cast<std::uint16_t>((function << 8) | al);
  return DosCall(regs);
}
// The name, zero-terminated, at offset in the transfer buffer.
void PutName(std::string_view name, std::uint16_t offset = kNameOffset);

}  // namespace rtl
