/*
 * Answers the queries of EnvServiceTable from state kept in one object. The setters put in the
 * module pointers and the machine, held as plain pointers, and the lock calls adjust a nesting
 * depth that SwitchLockDepth reports.
 */
#pragma once
// The environment's service table: which modules are there, the registry
// of named entries, the task-switch lock and the current task.
#include <map>
#include <string>

#include "platform/env/env.h"
#include "platform/pc/machine.h"

namespace env {

class ServiceTable : public EnvServiceTable {
 public:
  struct Modules {
    WindowOps* windows = nullptr;    // nullptr: not loaded
    KeyboardOps* keyboard = nullptr;
  };

  void SetModules(Modules modules) { modules_ = modules; }
  void SetMachine(pc::Machine* machine) { machine_ = machine; }

  bool ModulePresent(std::uint16_t module) override;
  void GetModule(std::uint16_t module, ModuleInterface& iface) override;
  void RegisterEntry(std::string_view name, EntryProc proc) override;
  bool EntryPresent(std::string_view name) override;
  void GetEntry(std::string_view name, EntryProc& proc) override;
  void LockSwitching() override { ++lockDepth_; }
  // Locks nest: two locks need two unlocks, and an unlock without a lock leaves the depth at zero.
  void UnlockSwitching() override {
    if (lockDepth_ > 0) --lockDepth_;
  }
  const TaskRecord* CurrentTaskPtr() override;
  // The pointer leads into this object, so it holds only while the table lives.
  const std::uint16_t* IdentWordPtr() override { return &ident_; }

  int SwitchLockDepth() const { return lockDepth_; }

  static constexpr std::uint16_t kVersion = 0x0100;

 private:
  void* Table(std::uint16_t module);

  Modules modules_;
  pc::Machine* machine_ = nullptr;
  // std::less<> lets a string_view be looked up without building a std::string.
  std::map<std::string, EntryProc, std::less<>> entries_;
  int lockDepth_ = 0;
  TaskRecord task_{};
  std::uint16_t ident_ = kLiveIdent;
};

}  // namespace env
