/*
 * Wraps DOS services in plain functions that load registers, issue INT 21h through DosCall and
 * unpack what comes back. Names and find results travel through the current program's transfer
 * buffer, so a name is put there before its call and a find result is copied out before the buffer
 * is used again. Calls routed through Checked leave their outcome in the per-program value
 * DosError reports; the date, time, vector and environment calls leave it alone. A search keeps
 * its position in SearchRec between calls.
 */
#include "platform/rtl/dos_unit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/rtl/dos_call.h"
#include "platform/rtl/file.h"
#include "platform/rtl/runtime_state.h"
#include "platform/rtl/system.h"
#include "platform/text/upper_case.h"

namespace rtl {

namespace {

pc::ConventionalMemory& Memory() { return pc::Machine::Current().Memory(); }

// Sets DosError from a call's carry and AX.
pc::RegisterRecord Checked(pc::RegisterRecord regs) {
  regs = DosCall(regs);
  // AX is an error code only when carry is set; after a success it may hold a result, so 0 is
  // stored instead.
  Runtime().dosError = regs.Carry() ? regs.AX : 0;
  return regs;
}

// Serves the calls that take a name at DS:DX. The name sits at the start of the transfer buffer,
// so the next PutName at that offset replaces it.
pc::RegisterRecord NameCall(std::uint16_t ax, std::uint16_t cx, std::string_view name) {
  PutName(name);
  pc::RegisterRecord regs;
  regs.AX = ax;
  regs.CX = cx;
  regs.DS = TransferSegment();
  regs.DX = kNameOffset;
  return Checked(regs);
}

// Find first and next fill a DTA in the transfer buffer, which the
// program's own DTA does not have to know about.
class DtaSwap {
 public:
  DtaSwap() {
    // Function 2Fh gives the current DTA in ES:BX; it has to be asked before 1Ah moves the DTA.
    const pc::RegisterRecord saved = DosCall(0x2F);
    saved_ = pc::MakeFar(saved.ES, saved.BX);
    pc::RegisterRecord regs;
    regs.AX = 0x1A00;
    regs.DS = TransferSegment();
    regs.DX = kDtaOffset;
    DosCall(regs);
  }
  // Puts the program's DTA back on leaving the scope. DosCall is used rather than Checked so that
  // the find call's dosError survives.
  ~DtaSwap() {
    pc::RegisterRecord regs;
    regs.AX = 0x1A00;
    regs.DS = pc::SegmentOf(saved_);
    regs.DX = pc::OffsetOf(saved_);
    DosCall(regs);
  }
  DtaSwap(const DtaSwap&) = delete;
  DtaSwap& operator=(const DtaSwap&) = delete;

 private:
  pc::FarPtr saved_;
};

dos::FindData ReadDta() {
  dos::FindData data{};
  // The bytes are copied straight over the struct, so FindData must match the DTA's layout byte
  // for byte.
  Memory().Read(TransferSegment(), kDtaOffset, {reinterpret_cast<std::uint8_t*>(&data), sizeof data});
  return data;
}

void FillRec(SearchRec& rec) {
  const dos::FindData data = ReadDta();
  // These bytes are the search state that FindNext hands back to DOS.
  std::memcpy(rec.fill, data.reserved, sizeof rec.fill);
  rec.attr = data.attribute;
  // Date 0x5A21 and time 0x6000 pack to 0x5A216000. Shifting as unsigned keeps a high date bit out
  // of signed arithmetic.
  rec.time = static_cast<std::int32_t>((std::uint32_t{data.date} << 16) | data.time);
  rec.size = static_cast<std::int32_t>(data.size.Get());
  // The length is bounded by the field, in case no zero byte ends the name.
  rec.name.assign(data.name, strnlen(data.name, sizeof data.name));
}

// "C:\A\.\B\..\C" to "C:\A\C"; ".." at the root stays there. A trailing
// backslash stays.
std::string Normalize(const std::string& full) {
  const std::string drive = full.substr(0, 2);
  std::vector<std::string> parts;
  std::string part;
  // Starts behind "C:\", so full must begin with a drive and a backslash. Going one step past the
  // end closes the last part as a backslash would.
  for (std::size_t i = 3; i <= full.size(); ++i) {
    if (i < full.size() && full[i] != '\\') {
      part += full[i];
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  std::string out = drive + "\\";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  const bool trailing = full.size() > 3 && full.back() == '\\';
  // With no parts left, out is already "C:\" and must not get a second backslash.
  if (trailing && !parts.empty()) out += '\\';
  return out;
}

}  // namespace

int DosError() { return Runtime().dosError; }

// When nothing is found, rec keeps its earlier contents and DosError tells why.
void FindFirst(std::string_view path, std::uint8_t attr, SearchRec& rec) {
  DtaSwap swap;
  const pc::RegisterRecord regs = NameCall(0x4E00, attr, path);
  if (!regs.Carry()) FillRec(rec);
}

void FindNext(SearchRec& rec) {
  DtaSwap swap;
  dos::FindData data{};
  // Function 4Fh takes its position from the DTA alone, so the DTA is rebuilt from rec. Each
  // SearchRec carries its own state, which lets searches be interleaved.
  std::memcpy(data.reserved, rec.fill, sizeof rec.fill);
  Memory().Write(TransferSegment(), kDtaOffset, {reinterpret_cast<const std::uint8_t*>(&data), sizeof data});
  pc::RegisterRecord regs;
  regs.AX = 0x4F00;
  regs = Checked(regs);
  if (!regs.Carry()) FillRec(rec);
}

std::string FExpand(std::string_view name) {
  std::string path = text::UpperCase(name);
  std::replace(path.begin(), path.end(), '/', '\\');
  std::string drive;
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    path.erase(0, 2);
  } else {
    // Function 19h counts drives from 0, so 2 gives "C:".
    drive = std::string(1, static_cast<char>('A' + DosCall(0x19).AL())) + ":";
  }
  if (path.empty() || path.front() != '\\') {
    // GetDir counts from 1 because 0 means the current drive: "C:" asks for 3.
    std::string directory = GetDir(static_cast<std::uint8_t>(drive[0] - 'A' + 1));
    if (directory.back() != '\\') directory += '\\';
    // GetDir's own drive is cut off. With "C:\FAX" current, "b.txt" becomes "\FAX\B.TXT" and then
    // "C:\FAX\B.TXT".
    path = directory.substr(2) + path;
  }
  return Normalize(drive + path);
}

std::string GetEnv(std::string_view name) {
  const std::uint16_t psp = DosCall(0x62).BX;
  // Offset 2Ch of the PSP holds the segment of the environment, a run of zero-terminated
  // "NAME=value" texts ended by an empty one.
  const std::uint16_t environment = Memory().Word(psp, 0x2C);
  const std::string wanted = text::UpperCase(name) + "=";
  std::uint16_t at = 0;
  for (;;) {
    const std::string entry = Memory().ReadZ(environment, at, 0x7FFF);
    if (entry.empty()) return {};
    // The "=" is part of the comparison, so PATH does not match "PATHEXT=". Case is ignored in the
    // name and kept in the value.
    if (text::UpperCase(entry.substr(0, wanted.size())) == wanted) return entry.substr(wanted.size());
    // Steps over the text and its zero byte: "A=1" at 0 puts the next entry at 4.
    at = static_cast<std::uint16_t>(at + entry.size() + 1);
  }
}

pc::FarPtr GetIntVec(std::uint8_t number) {
  const pc::RegisterRecord regs = DosCall(0x35, number);
  return pc::MakeFar(regs.ES, regs.BX);
}

void SetIntVec(std::uint8_t number, pc::FarPtr address) {
  pc::RegisterRecord regs;
  regs.AX = static_cast<std::uint16_t>(0x2500 | number);
  regs.DS = pc::SegmentOf(address);
  regs.DX = pc::OffsetOf(address);
  DosCall(regs);
}

void GetDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day, std::uint16_t& dayOfWeek) {
  const pc::RegisterRecord regs = DosCall(0x2A);
  year = regs.CX;
  month = regs.DH();
  day = regs.DL();
  dayOfWeek = regs.AL();
}

void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
  const pc::RegisterRecord regs = DosCall(0x2C);
  hour = regs.CH();
  minute = regs.CL();
  second = regs.DH();
  hundredths = regs.DL();
}

void SetDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  pc::RegisterRecord regs;
  regs.AX = 0x2B00;
  regs.CX = year;
  regs.SetDH(static_cast<std::uint8_t>(month));
  regs.SetDL(static_cast<std::uint8_t>(day));
  DosCall(regs);
}

void SetTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t hundredths) {
  pc::RegisterRecord regs;
  regs.AX = 0x2D00;
  regs.SetCH(static_cast<std::uint8_t>(hour));
  regs.SetCL(static_cast<std::uint8_t>(minute));
  regs.SetDH(static_cast<std::uint8_t>(second));
  regs.SetDL(static_cast<std::uint8_t>(hundredths));
  DosCall(regs);
}

void GetFAttr(std::string_view name, std::uint16_t& attr) {
  const pc::RegisterRecord regs = NameCall(0x4300, 0, name);
  // A failure also gives 0, so only DosError tells it from a file with no attributes set.
  attr = regs.Carry() ? 0 : regs.CX;
}

void SetFAttr(std::string_view name, std::uint16_t attr) { NameCall(0x4301, attr, name); }

void GetFTime(const File& file, std::int32_t& time) {
  pc::RegisterRecord regs;
  regs.AX = 0x5700;
  // A closed file passes 0xFFFF rather than its stored handle, which starts at 0, the number of
  // standard input.
  regs.BX = file.IsOpen() ? file.Handle() : 0xFFFF;
  regs = Checked(regs);
  time = regs.Carry() ? 0 : static_cast<std::int32_t>((std::uint32_t{regs.DX} << 16) | regs.CX);
}

void SetFTime(const File& file, std::int32_t time) {
  pc::RegisterRecord regs;
  regs.AX = 0x5701;
  regs.BX = file.IsOpen() ? file.Handle() : 0xFFFF;
  regs.CX = static_cast<std::uint16_t>(time & 0xFFFF);
  regs.DX = static_cast<std::uint16_t>(static_cast<std::uint32_t>(time) >> 16);
  Checked(regs);
}

std::uint16_t DosVersion() { return DosCall(0x30).AX; }

void Keep(int exitCode) {
  pc::ProgramContext& program = pc::CurrentProgram();
  // Rounds the heap up to whole 16-byte paragraphs: a budget of 100 bytes takes 7.
  const std::uint32_t paragraphs = dos::kProgramParagraphs + (program.heap.Budget() + 15) / 16;
  pc::RegisterRecord regs;
  regs.AX = 0x4A00;
  regs.ES = DosCall(0x62).BX;
  // BX holds 16 bits, so a larger count is capped instead of wrapping to a small block.
  regs.BX = static_cast<std::uint16_t>(std::min<std::uint32_t>(paragraphs, 0xFFFF));
  DosCall(regs);
  regs = {};
  // Only the low byte fits in AL: exit code 256 is passed as 0.
  regs.AX = static_cast<std::uint16_t>(0x3100 | (exitCode & 0xFF));
  regs.DX = static_cast<std::uint16_t>(std::min<std::uint32_t>(paragraphs, 0xFFFF));
  DosCall(regs);
  pc::KeepResident(exitCode);  // only reached without DOS
}

}  // namespace rtl
