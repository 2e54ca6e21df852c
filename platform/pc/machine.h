#pragma once
// The emulated PC: memory, interrupt vectors, clock, host far addresses and
// the processes it runs. One machine is current at a time; the programs
// reach it only through Intr and CurrentProgram, as real code reaches the
// hardware.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/far_space.h"
#include "platform/pc/memory.h"
#include "platform/pc/program.h"
#include "platform/pc/registers.h"

namespace pc {

using ProgramMain = std::function<void()>;

struct RunResult {
  int exitCode = 0;
  bool resident = false;
};

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine made last and not yet destroyed.
  static Machine& Current();
  static bool HasCurrent();

  ConventionalMemory& Memory() { return memory_; }
  FarSpace& Far() { return far_; }
  pc::Clock& Clock() { return clock_; }

  // Interrupt vectors live in memory at 0000:0000. Installing a handler
  // points the vector at it and returns what the vector held before, which
  // the handler may chain to with CallInterrupt.
  FarPtr Vector(std::uint8_t number) const;
  void SetVector(std::uint8_t number, FarPtr address);
  FarPtr InstallInterrupt(std::uint8_t number, InterruptProc handler);
  // Calls the handler at address; a vector with no handler returns at once.
  void CallInterrupt(FarPtr address, RegisterRecord& regs);
  void CallFarProc(FarPtr address, void* argument);

  // Programs the machine can start by name, and the environment each gets.
  void AddProgram(std::string_view name, ProgramMain main);
  bool HasProgram(std::string_view name) const;
  std::vector<std::string>& MasterEnvironment() { return environment_; }
  void SetHeapBudget(std::size_t bytes) { heapBudget_ = bytes; }
  std::size_t HeapBudget() const { return heapBudget_; }

  // Starts the program, runs it to its end and returns its exit code. A
  // program that stays resident keeps its context (Residents()).
  RunResult Run(std::string_view name, std::string_view commandLine);
  // A context as Run makes it, without running anything: for tests that
  // call a program's pieces directly. Owned by the machine.
  ProgramContext& NewProgram(std::string_view name, std::string_view commandLine);
  const std::vector<std::unique_ptr<ProgramContext>>& Programs() const { return programs_; }

  ProgramContext* CurrentProgram() const { return current_; }
  void SetCurrentProgram(ProgramContext* program) { current_ = program; }

 private:
  void SetUpProcess(ProgramContext& program);
  void EndProcess(ProgramContext& program);
  std::uint16_t TakeSlot();

  ConventionalMemory memory_;
  FarSpace far_;
  pc::Clock clock_;
  std::map<std::string, ProgramMain> table_;
  std::vector<std::string> environment_;
  std::vector<std::unique_ptr<ProgramContext>> programs_;
  std::vector<bool> slotsInUse_;
  ProgramContext* current_ = nullptr;
  std::size_t heapBudget_ = 512 * 1024;
  Machine* previous_ = nullptr;
};

// Raises a software interrupt in the current machine.
void Intr(std::uint8_t number, RegisterRecord& regs);
// The process whose data is current. Only valid while one runs.
ProgramContext& CurrentProgram();

// Makes a program's data current for a scope: a procedure entered from
// outside (named entry, background procedure, dispose) switches with it.
class ProgramScope {
 public:
  explicit ProgramScope(ProgramContext& program);
  ~ProgramScope();
  ProgramScope(const ProgramScope&) = delete;
  ProgramScope& operator=(const ProgramScope&) = delete;

 private:
  ProgramContext* saved_;
};

}  // namespace pc
