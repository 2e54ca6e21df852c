#pragma once
// How the programs talk to DOS: registers through INT 21h, names and data
// through the current program's transfer buffer. This is the one place that
// lays the buffer out; the runtime, the common library and the editor all
// pass their names, DTAs and data through it.
#include <cstdint>
#include <span>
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
// Bytes to and from the data area (at most kDataSize of them).
void PutData(std::span<const std::uint8_t> bytes);
void GetData(std::span<std::uint8_t> bytes);

}  // namespace rtl
