#include "common/files.h"

#include <algorithm>
#include <string>

#include "platform/pc/machine.h"
#include "platform/rtl/dos_unit.h"

namespace common {

namespace {

constexpr std::uint8_t kDos = 0x21;
constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint8_t kArchive = 0x20;
constexpr std::size_t kMaxName = 79;
// Where in the program's transfer buffer the name and a private DTA go.
constexpr std::uint16_t kNameOffset = 0;
constexpr std::uint16_t kDtaOffset = 0x200;

std::uint16_t PutName(std::string_view name) {
  const std::uint16_t segment = pc::CurrentProgram().transferSegment;
  pc::Machine::Current().Memory().WriteZ(segment, kNameOffset, name);
  return segment;
}

pc::FarPtr GetDta() {
  pc::RegisterRecord r;
  r.SetAH(0x2F);
  pc::Intr(kDos, r);
  return pc::MakeFar(r.ES, r.BX);
}

void SetDta(pc::FarPtr dta) {
  pc::RegisterRecord r;
  r.SetAH(0x1A);
  r.DS = pc::SegmentOf(dta);
  r.DX = pc::OffsetOf(dta);
  pc::Intr(kDos, r);
}

}  // namespace

bool FileExists(std::string_view name) {
  pc::RegisterRecord r;
  r.AX = 0x4300;
  r.DS = PutName(name.substr(0, std::min(name.size(), kMaxName)));
  r.DX = kNameOffset;
  pc::Intr(kDos, r);
  return !(r.Carry() && r.AX == kFileNotFound);
}

bool FileFound(std::string_view name) {
  const std::string path = rtl::FExpand(name);
  // A search of our own must not disturb one the caller has under way in
  // its DTA.
  const pc::FarPtr callerDta = GetDta();
  const std::uint16_t segment = PutName(path);
  SetDta(pc::MakeFar(segment, kDtaOffset));
  pc::RegisterRecord r;
  r.SetAH(0x4E);
  r.CX = kArchive;
  r.DS = segment;
  r.DX = kNameOffset;
  pc::Intr(kDos, r);
  SetDta(callerDta);
  return !r.Carry();
}

}  // namespace common
