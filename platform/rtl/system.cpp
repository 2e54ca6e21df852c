/*
 * Turns the runtime's calls into INT 21h functions: registers are filled in, names and data pass
 * through the transfer segment, and DosCall runs the function. Calls that take a path share
 * NameCall, which does nothing while an I/O result is pending and stores the DOS error there on
 * failure. Console reads and writes leave that result alone. Input read beyond a line stays in the
 * per-program runtime state, where the next ReadLn looks first. The heap, exit procedures and the
 * pause bypass DOS.
 */
#include "platform/rtl/system.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/rtl/dos_call.h"
#include "platform/rtl/io_result.h"
#include "platform/rtl/runtime_state.h"

namespace rtl {

namespace {

pc::ConventionalMemory& Memory() { return pc::Machine::Current().Memory(); }

// The command tail has its length at 80h and its text from 81h of the program's prefix segment.
// Blanks and control characters both separate parameters.
std::vector<std::string> Parameters() {
  const std::uint16_t psp = DosCall(0x62).BX;
  const std::uint8_t length = Memory().Byte(psp, 0x80);
  std::vector<std::string> out;
  std::string current;
  // The extra step at i == length supplies a blank, which pushes a parameter that runs up to the
  // end. The counter is 16 bits wide because a length of 255 would never end an 8-bit one.
  for (std::uint16_t i = 0; i <= length; ++i) {
    const char c = i < length ? static_cast<char>(Memory().Byte(psp, static_cast<std::uint16_t>(0x81 + i))) : ' ';
    if (static_cast<unsigned char>(c) > ' ') {
      current += c;
    } else if (!current.empty()) {
      out.push_back(std::move(current));
      current.clear();
    }
  }
  return out;
}

// The program's path follows the environment strings, their empty end and a count.
std::string ProgramPath() {
  const std::uint16_t psp = DosCall(0x62).BX;
  const std::uint16_t environment = Memory().Word(psp, 0x2C);
  std::uint16_t at = 0;
  while (Memory().Byte(environment, at) != 0) {
    at = static_cast<std::uint16_t>(at + Memory().ReadZ(environment, at, 0x7FFF).size() + 1);
  }
  // Skips the zero of the empty string and the two-byte count. With "A=1" and "B=2" the loop stops
  // at 8 and the path starts at 11.
  return Memory().ReadZ(environment, static_cast<std::uint16_t>(at + 3), 0x7FFF);
}

void WriteHandle(std::uint16_t handle, std::string_view text) {
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, kDataSize);
    Memory().WriteText(TransferSegment(), kDataOffset, piece);
    pc::RegisterRecord regs;
    regs.AX = 0x4000;
    regs.BX = handle;
    regs.CX = static_cast<std::uint16_t>(piece.size());
    regs.DS = TransferSegment();
    regs.DX = kDataOffset;
    regs = DosCall(regs);
    // A write that takes nothing ends the loop too, since the text would never get shorter.
    if (regs.Carry() || regs.AX == 0) return;
    // DOS may accept less than was asked, so only the accepted bytes are dropped and the rest goes
    // out in the next round.
    text.remove_prefix(regs.AX);
  }
}

// Read more of standard input; false at its end.
bool ReadMore(std::string& into) {
  constexpr std::uint16_t kPiece = 256;
  pc::RegisterRecord regs;
  regs.AX = 0x3F00;
  regs.BX = 0;
  regs.CX = kPiece;
  regs.DS = TransferSegment();
  regs.DX = kDataOffset;
  regs = DosCall(regs);
  if (regs.Carry() || regs.AX == 0) return false;
  std::string piece(regs.AX, '\0');
  GetData({reinterpret_cast<std::uint8_t*>(piece.data()), piece.size()});
  into += piece;
  return true;
}

void NameCall(std::uint16_t ax, std::string_view name, std::string_view second = {}) {
  if (IoErrorPending()) return;
  PutName(name);
  pc::RegisterRecord regs;
  regs.AX = ax;
  regs.DS = TransferSegment();
  regs.DX = kNameOffset;
  // Only the rename function takes a second name, in ES:DI; it has its own offset so that the
  // first name stays intact.
  if (ax == 0x5600) {
    PutName(second, kSecondNameOffset);
    regs.ES = TransferSegment();
    regs.DI = kSecondNameOffset;
  }
  regs = DosCall(regs);
  if (regs.Carry()) SetIoError(regs.AX);
}

}  // namespace

int ParamCount() { return static_cast<int>(Parameters().size()); }

std::string ParamStr(int index) {
  if (index == 0) return ProgramPath();
  const std::vector<std::string> all = Parameters();
  return index > 0 && static_cast<std::size_t>(index) <= all.size() ? all[static_cast<std::size_t>(index - 1)] : "";
}

void AddExitProc(std::function<void()> proc) { pc::CurrentProgram().AddExitProc(std::move(proc)); }

void Halt(int code) {
  pc::RegisterRecord regs;
  // The exit code shares AX with the function number, so only its low byte is kept: 256 ends with
  // 0, -1 with 255.
  regs.AX = static_cast<std::uint16_t>(0x4C00 | (code & 0xFF));
  DosCall(regs);
  pc::Halt(code);  // only reached without DOS
}

void Write(std::string_view text) { WriteHandle(1, text); }

void WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteHandle(1, line);
}

std::string ReadLn() {
  std::string& input = Runtime().input;
  std::size_t end;
  while ((end = input.find('\n')) == std::string::npos) {
    if (!ReadMore(input)) {
      // The unfinished last line is given once and the buffer emptied, so later calls at the end
      // of input return an empty text.
      std::string rest = std::move(input);
      input.clear();
      while (!rest.empty() && rest.back() == '\r') rest.pop_back();
      return rest;
    }
  }
  std::string line = input.substr(0, end);
  input.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void MkDir(std::string_view name) { NameCall(0x3900, name); }
void RmDir(std::string_view name) { NameCall(0x3A00, name); }
void ChDir(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && !IoErrorPending()) {
    pc::RegisterRecord regs;
    regs.AX = 0x0E00;
    const char letter = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
    regs.SetDL(static_cast<std::uint8_t>(letter - 'A'));
    DosCall(regs);
    // Selecting a drive reports no error, so the current drive is read back to see whether the
    // change took. The drive stays changed even if the directory change below fails.
    if (DosCall(0x19).AL() != regs.DL()) {
      SetIoError(15);
      return;
    }
    if (name.size() == 2) return;
  }
  NameCall(0x3B00, name);
}

std::string GetDir(std::uint8_t drive) {
  pc::RegisterRecord regs;
  regs.AX = 0x4700;
  regs.SetDL(drive);
  regs.DS = TransferSegment();
  regs.SI = kNameOffset;
  regs = DosCall(regs);
  // Function 19h counts from 0 for A:, while the parameter counts from 1, so drive 3 becomes 2 and
  // gives "C:\".
  const std::uint8_t number = drive == 0 ? DosCall(0x19).AL() : static_cast<std::uint8_t>(drive - 1);
  const std::string root = std::string(1, static_cast<char>('A' + number)) + ":\\";
  if (regs.Carry()) return root;
  return root + Memory().ReadZ(TransferSegment(), kNameOffset, 64);
}

void Erase(std::string_view name) { NameCall(0x4100, name); }
void Rename(std::string_view oldName, std::string_view newName) { NameCall(0x5600, oldName, newName); }

void* GetMem(std::size_t size) { return pc::CurrentProgram().heap.Allocate(size); }
void FreeMem(void* block, std::size_t size) { pc::CurrentProgram().heap.Free(block, size); }
std::size_t MemAvail() { return pc::CurrentProgram().heap.MemAvail(); }
std::size_t MaxAvail() { return pc::CurrentProgram().heap.MaxAvail(); }
std::size_t HeapUsedEnd() { return pc::CurrentProgram().heap.UsedEnd(); }
void SetHeapEnd(std::size_t end) { pc::CurrentProgram().heap.SetEnd(end); }

void Delay(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace rtl
