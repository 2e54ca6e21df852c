#include "common/files.h"

#include <algorithm>
#include <string>

#include "platform/pc/machine.h"
#include "platform/rtl/dos_call.h"
#include "platform/rtl/dos_unit.h"

namespace common {

namespace {

constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint8_t kArchive = 0x20;
constexpr std::size_t kMaxName = 79;

// The name goes where the DOS call layer puts names; the segment of the
// transfer buffer for DS.
std::uint16_t PutName(std::string_view name) {
  rtl::PutName(name, rtl::kNameOffset);
  return rtl::TransferSegment();
}

pc::FarPtr GetDta() {
  pc::RegisterRecord r;
  r.SetAH(0x2F);
  r = rtl::DosCall(r);
  return pc::MakeFar(r.ES, r.BX);
}

void SetDta(pc::FarPtr dta) {
  pc::RegisterRecord r;
  r.SetAH(0x1A);
  r.DS = pc::SegmentOf(dta);
  r.DX = pc::OffsetOf(dta);
  r = rtl::DosCall(r);
}

}  // namespace

bool FileExists(std::string_view name) {
  pc::RegisterRecord r;
  r.AX = 0x4300;
  r.DS = PutName(name.substr(0, std::min(name.size(), kMaxName)));
  r.DX = rtl::kNameOffset;
  r = rtl::DosCall(r);
  return !(r.Carry() && r.AX == kFileNotFound);
}

bool FileFound(std::string_view name) {
  const std::string path = rtl::FExpand(name);
  // A search of our own must not disturb one the caller has under way in
  // its DTA.
  const pc::FarPtr callerDta = GetDta();
  const std::uint16_t segment = PutName(path);
  SetDta(pc::MakeFar(segment, rtl::kDtaOffset));
  pc::RegisterRecord r;
  r.SetAH(0x4E);
  r.CX = kArchive;
  r.DS = segment;
  r.DX = rtl::kNameOffset;
  r = rtl::DosCall(r);
  SetDta(callerDta);
  return !r.Carry();
}

}  // namespace common
