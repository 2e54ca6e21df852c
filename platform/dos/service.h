#pragma once
// Inside the INT 21h handler: one call's context and the table of services.
// Each service reads its registers, does one job and returns kNoError or a
// DOS error code; the entry sets AX and carry from that.
#include <array>
#include <cstdint>
#include <string>

#include "platform/dos/console.h"
#include "platform/dos/drive_map.h"
#include "platform/dos/errors.h"
#include "platform/pc/machine.h"

namespace dos {

struct Call {
  pc::Machine& machine;
  DriveMap& drives;
  Console& console;
  pc::RegisterRecord& regs;
  pc::ProgramContext* process;  // null when no program runs

  pc::ConventionalMemory& Memory() { return machine.Memory(); }
  // A zero-terminated name at segment:offset (DOS takes at most 128 bytes).
  std::string NameAt(std::uint16_t segment, std::uint16_t offset) { return Memory().ReadZ(segment, offset, 128); }
};

using Service = ErrorCode (*)(Call&);
using ServiceTable = std::array<Service, 256>;

// Each group of services enters itself in the table.
void AddFileServices(ServiceTable& table);
void AddDirectoryServices(ServiceTable& table);
void AddFindServices(ServiceTable& table);
void AddConsoleServices(ServiceTable& table);
void AddMiscServices(ServiceTable& table);
void AddMemoryServices(ServiceTable& table);

// Reads a line from the console as DOS's buffered input does: echoed,
// Backspace edits, Enter ends it and gives CR LF.
std::string ReadConsoleLine(Console& console);

}  // namespace dos
