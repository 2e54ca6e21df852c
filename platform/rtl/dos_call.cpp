/*
 * Passes registers to INT 21h, and names and data through the transfer buffer of whichever program
 * is current.
 */
#include "platform/rtl/dos_call.h"

namespace rtl {

namespace {

// With its zero byte the longest name fills 256 bytes, exactly the gap up to kSecondNameOffset or
// kDtaOffset; anything longer is cut.
constexpr std::size_t kLongestName = 0xFF;

}  // namespace

std::uint16_t TransferSegment() { return pc::CurrentProgram().transferSegment; }

pc::RegisterRecord DosCall(pc::RegisterRecord regs) {
  pc::Intr(0x21, regs);
  return regs;
}

void PutName(std::string_view name, std::uint16_t offset) {
  pc::Machine::Current().Memory().WriteZ(TransferSegment(), offset, name.substr(0, kLongestName));
}

void PutData(std::span<const std::uint8_t> bytes) {
  pc::Machine::Current().Memory().Write(TransferSegment(), kDataOffset, bytes);
}

void GetData(std::span<std::uint8_t> bytes) {
  pc::Machine::Current().Memory().Read(TransferSegment(), kDataOffset, bytes);
}

}  // namespace rtl
