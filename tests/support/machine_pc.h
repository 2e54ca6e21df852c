#pragma once
// The first step of the chain: a PC with its memory, vectors and clock, and
// a program made current only when the test asks for one.
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/pc/machine.h"

namespace support {

struct MachinePc {
  MachinePc() = default;
  explicit MachinePc(std::size_t heapBudget) { machine.SetHeapBudget(heapBudget); }
  ~MachinePc() { scope.reset(); }
  MachinePc(const MachinePc&) = delete;
  MachinePc& operator=(const MachinePc&) = delete;

  // The program stays current for the rest of the object's life.
  pc::ProgramContext& StartProgram(std::string_view name, std::string_view commandLine = "") {
    program = &machine.NewProgram(name, commandLine);
    scope.emplace(*program);
    return *program;
  }

  pc::Machine machine;
  pc::ProgramContext* program = nullptr;
  std::optional<pc::ProgramScope> scope;
};

}  // namespace support
