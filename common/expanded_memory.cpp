/*
 * Decides once at start-up whether expanded memory may be used, then keeps the page frame and a
 * set of handles in the program's state. The handles recorded there are freed by an exit
 * procedure, which is registered only when memory is available.
 */
#include "common/expanded_memory.h"

#include <string_view>

#include "common/environment.h"
#include "platform/ems/ems.h"
#include "platform/ems/ems_calls.h"
#include "platform/pc/machine.h"
#include "platform/rtl/dos_unit.h"
#include "platform/rtl/system.h"

namespace common {

namespace {

constexpr std::string_view kDeviceName = "EMMXXXX0";
constexpr std::uint16_t kDeviceNameOffset = 10;

struct ExpandedMemory {
  bool available = false;
  std::uint16_t pageFrame = 0;
  EmsHandleBits handles;
};

ExpandedMemory& State() { return pc::CurrentProgram().State<ExpandedMemory>(); }

// An EMS driver is a device whose header sits at the INT 67h vector's segment.
bool DriverPresent() {
  const std::uint16_t segment = pc::SegmentOf(rtl::GetIntVec(ems::kEmsVector));
  const pc::ConventionalMemory& memory = pc::Machine::Current().Memory();
  for (std::size_t i = 0; i < kDeviceName.size(); ++i) {
    // The name is compared byte by byte from offset 10: 'E' at 10, the final '0' at 17.
    if (memory.Byte(segment, static_cast<std::uint16_t>(kDeviceNameOffset + i)) !=
        static_cast<std::uint8_t>(kDeviceName[i]))
      return false;
  }
  return true;
}

}  // namespace

void InitExpandedMemory() {
  ExpandedMemory& ems = State();
  ems.available = DriverPresent();
  ems.handles.Clear();
  if (!ems.available && EnvironmentBound()) ems.available = Env().EntryPresent(kDeviceName);
  // Tested after both detections so that the switch overrides either; only an exact, upper-case
  // first parameter counts.
  if (rtl::ParamCount() >= 1 && rtl::ParamStr(1) == "/NOEMS") ems.available = false;
  if (!ems.available) return;

  ems.pageFrame = ems::GetPageFrame();
  rtl::AddExitProc(ReleaseExpandedMemory);
}

void ReleaseExpandedMemory() {
  const EmsHandleBits& handles = State().handles;
  // The counter is wider than a handle's byte, which would wrap from 255 to 0 and never end the
  // loop.
  for (unsigned n = 0; n < 256; ++n) {
    if (handles.Has(static_cast<std::uint8_t>(n))) ems::DeallocatePages(static_cast<std::uint16_t>(n));
  }
}

bool EmsAvailable() { return State().available; }
std::uint16_t EmsPageFrame() { return State().pageFrame; }
EmsHandleBits& EmsHandleSet() { return State().handles; }

}  // namespace common
