/*
 * Answers programs' lookups of modules and named entries, and names the running program. Presence,
 * table pointer and version all follow from one lookup, so they cannot disagree.
 */
#include "platform/env/service_table.h"

namespace env {

void* ServiceTable::Table(std::uint16_t module) {
  switch (module) {
    case kEnvironmentModule: return static_cast<EnvServiceTable*>(this);
    case kWindowsModule: return modules_.windows;
    case kKeyboardModule: return modules_.keyboard;
    default: return nullptr;
  }
}

bool ServiceTable::ModulePresent(std::uint16_t module) { return Table(module) != nullptr; }

void ServiceTable::GetModule(std::uint16_t module, ModuleInterface& iface) {
  iface.module = module;
  iface.table = Table(module);
  // An absent module reports version 0 with its null table; module 5, for instance, gives both.
  iface.version = iface.table ? kVersion : 0;
}

void ServiceTable::RegisterEntry(std::string_view name, EntryProc proc) { entries_[std::string(name)] = std::move(proc); }

bool ServiceTable::EntryPresent(std::string_view name) { return entries_.find(name) != entries_.end(); }

void ServiceTable::GetEntry(std::string_view name, EntryProc& proc) {
  auto it = entries_.find(name);
  proc = it == entries_.end() ? EntryProc{} : it->second;
}

// The machine set at installation wins over the current one. Each call refills the same record, so
// an earlier pointer shows the new name; with no program the name is empty.
const TaskRecord* ServiceTable::CurrentTaskPtr() {
  pc::Machine* machine = machine_ ? machine_ : (pc::Machine::HasCurrent() ? &pc::Machine::Current() : nullptr);
  const pc::ProgramContext* program = machine ? machine->CurrentProgram() : nullptr;
  task_.name = program ? std::string_view(program->name) : std::string_view();
  return &task_;
}

}  // namespace env
