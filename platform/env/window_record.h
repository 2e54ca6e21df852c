#pragma once
// The 815-byte record a program allocates for each window and shares with
// the windows module, which reads and writes it at these fixed offsets.
#include <cstdint>

#include "platform/pc/le.h"
#include "platform/pc/memory.h"

namespace env {

struct WindowRecord {
  pc::LeU32 cellBuffer;            // 0: far address of the CellBuffer
  std::uint8_t columns;            // 4: written by DefineWindow
  pc::LeU16 rows;                  // 5: written by DefineWindow
  std::uint8_t flags;              // 7: bit 0 = defined, the buffer belongs to this record
  std::uint8_t moduleState[764];   // 8: the windows module's own
  pc::LeU32 reserved;              // 772
  pc::LeU32 disposeProc;           // 776: far address of the owner's dispose procedure
  std::uint8_t unused[35];         // 780
};
static_assert(sizeof(WindowRecord) == 815);

inline constexpr std::uint8_t kWindowDefined = 0x01;

// The address of a WindowRecord; empty (nullptr) when no window could be made.
using WindowHandle = WindowRecord*;

}  // namespace env
