#pragma once
// One running DOS process and the control flow that ends it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/pc/heap.h"
#include "platform/pc/memory.h"

namespace pc {

// Thrown by Halt; caught only by the program runner.
struct ProgramExit {
  int code;
};
// Thrown by KeepResident; the runner keeps the context alive.
struct ProgramResident {
  int code;
};

using ExitProc = std::function<void()>;

class ProgramContext {
 public:
  std::string name;          // upper case, as the program table knows it
  std::string commandLine;   // the text after the program's name
  std::uint16_t pspSegment = 0;        // unique per process; PSP bytes live there
  std::uint16_t environmentSegment = 0;
  std::uint16_t transferSegment = 0;   // 60 KiB the program passes names and blocks through
  static constexpr std::uint16_t kTransferSize = 0xF000;

  std::uint8_t currentDrive = 2;  // 0 = A:, 2 = C:
  std::array<std::string, 26> currentDirectory{};  // per drive, without drive or leading "\"
  FarPtr dta = 0;                  // disk transfer area
  std::uint16_t ioResult = 0;      // the runtime's pending I/O result
  Heap heap;
  int exitCode = 0;
  bool resident = false;

  // Exit procedures run last installed first: each one is the head of the
  // chain when it is added and the chain continues with the previous one.
  void AddExitProc(ExitProc proc) { exitProcs_.push_back(std::move(proc)); }
  void RunExitChain();

  // State a layer keeps per process (open handles, find state, the
  // program's own data object), made on first use.
  template <typename T>
  T& State() {
    auto& slot = states_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<Holder<T>>();
    return static_cast<Holder<T>*>(slot.get())->value;
  }
  template <typename T>
  bool HasState() const {
    return states_.count(std::type_index(typeid(T))) != 0;
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <typename T>
  struct Holder : HolderBase {
    T value{};
  };
  std::vector<ExitProc> exitProcs_;
  std::unordered_map<std::type_index, std::unique_ptr<HolderBase>> states_;
};

// Ends the current program from any depth; the runner runs its exit chain.
[[noreturn]] void Halt(int code);
// Ends the program's flow but keeps its context alive (a TSR).
[[noreturn]] void KeepResident(int code);

}  // namespace pc
