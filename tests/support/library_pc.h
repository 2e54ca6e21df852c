#pragma once
// A PC for the programs' library tests: DOS on a temporary drive C:, the
// BIOS with scripted keys and a recording speaker, a small heap; and
// (BoundProgram) a program of it current for the fixture's life, with the
// library bound to the fake environment.
#include <cstddef>
#include <string_view>

#include "common/environment.h"
#include "tests/support/dos_pc.h"
#include "tests/support/fake_environment.h"

namespace support {

struct LibraryPc : DosBiosPc {
  explicit LibraryPc(std::size_t heapBudget = 64 * 1024) : DosBiosPc("common-test") {
    machine.SetHeapBudget(heapBudget);
  }
};

struct BoundProgram : LibraryPc {
  explicit BoundProgram(std::size_t heapBudget = 64 * 1024, std::string_view commandLine = "",
                        std::string_view name = "TEST")
      : LibraryPc(heapBudget) {
    StartProgram(name, commandLine);
    fake.Install(machine);
    common::StartEnvironment();
    fake.log.clear();
  }

  FakeEnvironment fake;
};

}  // namespace support
