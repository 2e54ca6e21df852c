// The program's memory block: its size can be changed (4Ah) and kept when
// the program stays resident (31h). The heap itself is host memory; the
// block only accounts for it, as DOS's arena did.
#include <algorithm>

#include "platform/dos/dos.h"
#include "platform/dos/functions.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

constexpr std::uint16_t kMinimumResident = 6;

struct MemoryBlock {
  bool known = false;
  std::uint16_t paragraphs = 0;
  std::uint16_t largest = 0;
};

MemoryBlock& BlockOf(Call& c) {
  MemoryBlock& block = c.process->State<MemoryBlock>();
  if (!block.known) {
    const std::uint32_t total = std::uint32_t{kProgramParagraphs} + (c.process->heap.Budget() + 15) / 16;
    block.largest = static_cast<std::uint16_t>(std::min<std::uint32_t>(total, 0xFFFF));
    block.paragraphs = block.largest;
    block.known = true;
  }
  return block;
}

ErrorCode Resize(Call& c) {
  if (!c.process || c.regs.ES != c.process->pspSegment) return kInvalidMemoryBlock;
  MemoryBlock& block = BlockOf(c);
  if (c.regs.BX > block.largest) {
    c.regs.BX = block.largest;
    return kInsufficientMemory;
  }
  block.paragraphs = c.regs.BX;
  return kNoError;
}

ErrorCode KeepResident(Call& c) {
  if (!c.process) return kInvalidFunction;
  MemoryBlock& block = BlockOf(c);
  block.paragraphs = std::clamp<std::uint16_t>(c.regs.DX, kMinimumResident, block.largest);
  pc::KeepResident(c.regs.AL());
}

}  // namespace

void AddMemoryServices(ServiceTable& table) {
  table[function::kKeepResident] = KeepResident;
  table[function::kResize] = Resize;
}

}  // namespace dos
