/*
 * Each call puts its function number in AH of a register record, raises INT 67h and hands back the
 * record as changed.
 */
#include "platform/ems/ems_calls.h"

#include "platform/ems/ems.h"

namespace ems {

namespace {

pc::RegisterRecord Call(std::uint8_t function, pc::RegisterRecord regs = {}) {
  regs.SetAH(function);
  pc::Intr(kEmsVector, regs);
  return regs;
}

}  // namespace

std::uint16_t GetPageFrame() { return Call(function::kGetPageFrame).BX; }

void DeallocatePages(std::uint16_t handle) {
  pc::RegisterRecord regs;
  regs.DX = handle;
  Call(function::kDeallocatePages, regs);
}

}  // namespace ems
