#pragma once
// What the runtime keeps per program.
#include <cstdint>
#include <string>

#include "platform/pc/machine.h"

namespace rtl {

struct RuntimeState {
  std::uint8_t fileMode = 2;
  int dosError = 0;
  std::string input;  // read from standard input beyond the last line taken
};

inline RuntimeState& Runtime() { return pc::CurrentProgram().State<RuntimeState>(); }

}  // namespace rtl
