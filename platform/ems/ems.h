#pragma once
// The LIM 4.0 expanded memory manager behind INT 67h, as far as the
// programs use it: a device header named "EMMXXXX0" at offset 10 of the
// vector's segment (the memory under the host handlers' far addresses,
// where the PC has its ROM), and functions 40h-46h. Pages are counted, not backed:
// mapping a page changes nothing in memory. Every call is recorded.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/pc/machine.h"

namespace ems {

inline constexpr std::uint8_t kEmsVector = 0x67;
inline constexpr std::uint16_t kPageFrameSegment = 0xD000;
inline constexpr std::uint16_t kPageBytes = 16 * 1024;
inline constexpr std::uint8_t kVersion = 0x40;  // 4.0, BCD

// The functions, by the number a caller puts in AH.
namespace function {
inline constexpr std::uint8_t kGetStatus = 0x40, kGetPageFrame = 0x41, kGetPageCounts = 0x42,
                              kAllocatePages = 0x43, kMapPage = 0x44, kDeallocatePages = 0x45,
                              kGetVersion = 0x46;
}  // namespace function

// Status codes in AH.
namespace status {
inline constexpr std::uint8_t kOk = 0x00, kSoftwareFault = 0x80, kHardwareFault = 0x81, kInvalidHandle = 0x83,
                              kUnknownFunction = 0x84, kNoHandles = 0x85, kMappingSaved = 0x86,
                              kTooFewTotalPages = 0x87, kTooFewFreePages = 0x88, kZeroPages = 0x89,
                              kLogicalPageRange = 0x8A, kPhysicalPageRange = 0x8B;
}  // namespace status

struct EmsCall {
  std::uint8_t function = 0;  // AH on entry
  std::uint16_t bx = 0, dx = 0;
  std::uint8_t al = 0;
  std::uint8_t status = 0;  // AH on return
  friend bool operator==(const EmsCall&, const EmsCall&) = default;
};

class EmsDriver {
 public:
  explicit EmsDriver(std::uint16_t totalPages = 64) : totalPages_(totalPages) {}

  // Points INT 67h at the handler and writes the device header at offset 0
  // of the vector's segment. The driver must outlive the machine's use of it.
  void Install(pc::Machine& machine);

  const std::vector<EmsCall>& Calls() const { return calls_; }
  std::uint16_t FreePages() const;
  std::size_t OpenHandles() const { return handles_.size(); }

  // The INT 67h entry.
  void Handle(pc::RegisterRecord& regs);

 private:
  // One function per AH: reads its registers, sets those it answers in and
  // returns the status that goes back in AH.
  using Service = std::uint8_t (EmsDriver::*)(pc::RegisterRecord&);
  static const std::array<Service, 256>& Services();
  std::uint8_t GetStatus(pc::RegisterRecord& regs);
  std::uint8_t GetPageFrame(pc::RegisterRecord& regs);
  std::uint8_t GetPageCounts(pc::RegisterRecord& regs);
  std::uint8_t AllocatePages(pc::RegisterRecord& regs);
  std::uint8_t MapPage(pc::RegisterRecord& regs);
  std::uint8_t DeallocatePages(pc::RegisterRecord& regs);
  std::uint8_t GetVersion(pc::RegisterRecord& regs);

  std::uint8_t Allocate(std::uint16_t pages, std::uint16_t& handle);
  std::uint8_t Map(std::uint8_t physicalPage, std::uint16_t logicalPage, std::uint16_t handle) const;
  std::uint8_t Deallocate(std::uint16_t handle);

  std::uint16_t totalPages_;
  std::map<std::uint16_t, std::uint16_t> handles_;  // handle -> pages
  std::vector<EmsCall> calls_;
};

}  // namespace ems
