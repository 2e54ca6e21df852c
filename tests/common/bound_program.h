#pragma once
// A program of the test PC, current for the fixture's life, with the
// library bound to a fake environment.
#include <memory>

#include "common/environment.h"
#include "tests/support/fake_environment.h"
#include "test_pc.h"

namespace common::testing {

struct BoundProgram {
  TestPc pc;
  support::FakeEnvironment fake;
  pc::ProgramContext& program;
  pc::ProgramScope scope;

  explicit BoundProgram(std::size_t heapBudget = 64 * 1024, std::string_view commandLine = "")
      : pc(heapBudget), program(NewProgram(commandLine)), scope(program) {
    fake.Install(pc.machine);
    StartEnvironment();
    fake.log.clear();
  }

 private:
  pc::ProgramContext& NewProgram(std::string_view commandLine) {
    return pc.machine.NewProgram("TEST", commandLine);
  }
};

}  // namespace common::testing
