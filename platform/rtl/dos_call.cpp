#include "platform/rtl/dos_call.h"

namespace rtl {

namespace {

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

}  // namespace rtl
