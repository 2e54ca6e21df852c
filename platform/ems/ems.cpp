#include "platform/ems/ems.h"

namespace ems {

namespace {

constexpr std::uint16_t kLastHandle = 254;  // LIM handles are a byte; 0 is the system's
constexpr std::uint8_t kPhysicalPages = 4;

}  // namespace

void EmsDriver::Install(pc::Machine& machine) {
  machine.InstallInterrupt(kEmsVector, [this](pc::RegisterRecord& regs) { Handle(regs); });
  const std::uint16_t segment = pc::SegmentOf(machine.Vector(kEmsVector));
  pc::ConventionalMemory& memory = machine.Memory();
  // A character device header: no next driver, character-device attribute,
  // strategy and interrupt entries, then the manager's name.
  memory.SetWord(segment, 0, 0xFFFF);
  memory.SetWord(segment, 2, 0xFFFF);
  memory.SetWord(segment, 4, 0xC000);
  memory.SetWord(segment, 6, 0);
  memory.SetWord(segment, 8, 0);
  memory.WriteText(segment, 10, "EMMXXXX0");
}

std::uint16_t EmsDriver::FreePages() const {
  std::uint32_t used = 0;
  for (const auto& [handle, pages] : handles_) used += pages;
  return static_cast<std::uint16_t>(used >= totalPages_ ? 0 : totalPages_ - used);
}

std::uint8_t EmsDriver::Allocate(std::uint16_t pages, std::uint16_t& handle) {
  if (pages == 0) return status::kZeroPages;
  if (pages > totalPages_) return status::kTooFewTotalPages;
  if (pages > FreePages()) return status::kTooFewFreePages;
  for (std::uint16_t h = 1; h <= kLastHandle; ++h) {
    if (handles_.count(h)) continue;
    handles_[h] = pages;
    handle = h;
    return status::kOk;
  }
  return status::kNoHandles;
}

std::uint8_t EmsDriver::Map(std::uint8_t physicalPage, std::uint16_t logicalPage, std::uint16_t handle) const {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return status::kInvalidHandle;
  if (physicalPage >= kPhysicalPages) return status::kPhysicalPageRange;
  // FFFFh unmaps the physical page.
  if (logicalPage != 0xFFFF && logicalPage >= it->second) return status::kLogicalPageRange;
  return status::kOk;
}

std::uint8_t EmsDriver::Deallocate(std::uint16_t handle) {
  if (handles_.erase(handle) == 0) return status::kInvalidHandle;
  return status::kOk;
}

void EmsDriver::Handle(pc::RegisterRecord& regs) {
  EmsCall call{regs.AH(), regs.BX, regs.DX, regs.AL(), status::kOk};
  switch (call.function) {
    case 0x40:  // status
      break;
    case 0x41:  // page frame segment
      regs.BX = kPageFrameSegment;
      break;
    case 0x42:  // unallocated and total pages
      regs.BX = FreePages();
      regs.DX = totalPages_;
      break;
    case 0x43: {  // allocate BX pages, handle in DX
      std::uint16_t handle = 0;
      call.status = Allocate(regs.BX, handle);
      if (call.status == status::kOk) regs.DX = handle;
      break;
    }
    case 0x44:  // map logical page BX of handle DX to physical page AL
      call.status = Map(regs.AL(), regs.BX, regs.DX);
      break;
    case 0x45:  // deallocate handle DX
      call.status = Deallocate(regs.DX);
      break;
    case 0x46:  // version in AL
      regs.SetAL(kVersion);
      break;
    default:
      call.status = status::kUnknownFunction;
      break;
  }
  regs.SetAH(call.status);
  calls_.push_back(call);
}

}  // namespace ems
