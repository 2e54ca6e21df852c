/*
 * Answers INT 67h by looking AH up in a table of member functions, which unpack the registers and
 * leave the accounting to Allocate, Map and Deallocate. The map from handle to page count is the
 * state they share, and free pages are summed from it on demand. Handle puts the returned status
 * in AH and logs the call, unknown functions included.
 */
#include "platform/ems/ems.h"

namespace ems {

namespace {

constexpr std::uint16_t kLastHandle = 254;  // LIM handles are a byte; 0 is the system's
constexpr std::uint8_t kPhysicalPages = 4;

}  // namespace

void EmsDriver::Install(pc::Machine& machine) {
  machine.InstallInterrupt(kEmsVector, [this](pc::RegisterRecord& regs) { Handle(regs); });
  // Read after InstallInterrupt, since the header must lie in the segment the new vector points
  // to.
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
  // A request beyond the driver's total is told apart from one beyond what is free now: with 64
  // pages and 60 in use, 65 gives kTooFewTotalPages and 5 gives kTooFewFreePages.
  if (pages > totalPages_) return status::kTooFewTotalPages;
  if (pages > FreePages()) return status::kTooFewFreePages;
  // Takes the lowest unused number, so a released handle comes back: with 1 and 3 open, the next
  // is 2.
  for (std::uint16_t h = 1; h <= kLastHandle; ++h) {
    if (handles_.count(h)) continue;
    handles_[h] = pages;
    handle = h;
    return status::kOk;
  }
  return status::kNoHandles;
}

// Checks the request and stores nothing. Even an unmap needs an open handle and a physical page
// from 0 to 3; a handle of 4 pages accepts logical pages 0 to 3.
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

const std::array<EmsDriver::Service, 256>& EmsDriver::Services() {
  static const std::array<Service, 256> table = [] {
    // Value-initialised, so an AH without an entry stays null, which Handle tests for.
    std::array<Service, 256> t{};
    t[function::kGetStatus] = &EmsDriver::GetStatus;
    t[function::kGetPageFrame] = &EmsDriver::GetPageFrame;
    t[function::kGetPageCounts] = &EmsDriver::GetPageCounts;
    t[function::kAllocatePages] = &EmsDriver::AllocatePages;
    t[function::kMapPage] = &EmsDriver::MapPage;
    t[function::kDeallocatePages] = &EmsDriver::DeallocatePages;
    t[function::kGetVersion] = &EmsDriver::GetVersion;
    return t;
  }();
  return table;
}

std::uint8_t EmsDriver::GetStatus(pc::RegisterRecord&) { return status::kOk; }

std::uint8_t EmsDriver::GetPageFrame(pc::RegisterRecord& regs) {
  regs.BX = kPageFrameSegment;
  return status::kOk;
}

// Unallocated pages in BX, all pages in DX.
std::uint8_t EmsDriver::GetPageCounts(pc::RegisterRecord& regs) {
  regs.BX = FreePages();
  regs.DX = totalPages_;
  return status::kOk;
}

// BX pages; the handle in DX.
std::uint8_t EmsDriver::AllocatePages(pc::RegisterRecord& regs) {
  std::uint16_t handle = 0;
  const std::uint8_t result = Allocate(regs.BX, handle);
  if (result == status::kOk) regs.DX = handle;
  return result;
}

// Logical page BX of handle DX to physical page AL.
std::uint8_t EmsDriver::MapPage(pc::RegisterRecord& regs) { return Map(regs.AL(), regs.BX, regs.DX); }

std::uint8_t EmsDriver::DeallocatePages(pc::RegisterRecord& regs) { return Deallocate(regs.DX); }

std::uint8_t EmsDriver::GetVersion(pc::RegisterRecord& regs) {
  regs.SetAL(kVersion);
  return status::kOk;
}

void EmsDriver::Handle(pc::RegisterRecord& regs) {
  // Copied before the service runs, because services answer in BX, DX and AL and the record must
  // keep what the caller passed.
  EmsCall call{regs.AH(), regs.BX, regs.DX, regs.AL(), status::kOk};
  const Service service = Services()[call.function];
  call.status = service ? (this->*service)(regs) : status::kUnknownFunction;
  regs.SetAH(call.status);
  calls_.push_back(call);
}

}  // namespace ems
