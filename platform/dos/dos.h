#pragma once
// INT 21h over host folders. The handler works on the current program of the
// machine: its drive and directories, its DTA, its open handles (20, handles
// 0-2 the console, closed when the process ends) and its find searches.
#include <cstdint>

#include "platform/dos/console.h"
#include "platform/dos/drive_map.h"
#include "platform/dos/errors.h"
#include "platform/pc/le.h"
#include "platform/pc/machine.h"

namespace dos {

inline constexpr std::uint8_t kDosVector = 0x21;
inline constexpr std::uint8_t kVersionMajor = 5, kVersionMinor = 0;
inline constexpr std::uint16_t kMaxHandles = 20;
inline constexpr std::uint16_t kFirstFileHandle = 3;
// A process's memory block begins with its PSP, environment and transfer
// buffer; the heap follows.
inline constexpr std::uint16_t kProgramParagraphs = 0x1000;

// The DTA as find first/next fill it: 21 bytes DOS keeps for find next,
// then what was found.
struct FindData {
  std::uint8_t reserved[21];
  std::uint8_t attribute;
  pc::LeU16 time;
  pc::LeU16 date;
  pc::LeU32 size;
  char name[13];  // zero-terminated
};
static_assert(sizeof(FindData) == 43);

// Points vector 21h at the DOS handler. drives and console must outlive the
// machine's use of it. Returns the vector's previous value.
pc::FarPtr InstallDos(pc::Machine& machine, DriveMap& drives, Console& console);

}  // namespace dos
