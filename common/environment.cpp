/*
 * Finds the resident environment through an interrupt vector and keeps its service, keyboard and
 * windows tables in the running program's own state. CheckEnvironment must come first, since both
 * Bind functions reach the service table through Env, which throws while nothing is bound. A
 * failed check prints its message and halts the program. Binding the windows module also registers
 * an exit hook that restores the screen found at the start.
 */
#include "common/environment.h"

#include <stdexcept>

#include "common/expanded_memory.h"
#include "common/windows.h"
#include "platform/pc/machine.h"
#include "platform/rtl/dos_unit.h"
#include "platform/rtl/system.h"

namespace common {

namespace {

struct Binding {
  env::EnvServiceTable* env = nullptr;
  env::KeyboardOps* keyboard = nullptr;
  env::WindowOps* windows = nullptr;
  pc::ProgramContext* owner = nullptr;
  bool dosScreenAtStart = false;
};

// The state belongs to whichever program is current, so a procedure entered while another program
// is current sees that program's bindings.
Binding& Bound() { return pc::CurrentProgram().State<Binding>(); }

[[noreturn]] void Refuse(std::string_view message, int exitCode) {
  rtl::WriteLn(message);
  rtl::Halt(exitCode);
}

// The table whose far address vector 0FEh holds, fetched as DOS gives vectors.
env::EnvServiceTable* ServiceTable() {
  const pc::FarPtr address = rtl::GetIntVec(env::kServiceVector);
  if (address == 0) return nullptr;
  return static_cast<env::EnvServiceTable*>(pc::Machine::Current().Far().Object(address));
}

void* ModuleTable(env::EnvServiceTable& table, std::uint16_t module) {
  env::ModuleInterface iface;
  // Switching is locked around the lookup and released before the table pointer is used.
  table.LockSwitching();
  table.GetModule(module, iface);
  table.UnlockSwitching();
  return iface.table;
}

bool DosScreenShown(env::WindowOps& windows) {
  const bool* flag = windows.DosScreenFlag();
  return flag && *flag;
}

// Puts back the screen the program found, then lets the windows module
// discard every window the program still owns.
void ExitHook() {
  // The hook is registered only once the windows table is stored, so it needs no null test here.
  Binding& b = Bound();
  if (b.dosScreenAtStart) {
    b.windows->LeaveWindowScreen();
  } else if (DosScreenShown(*b.windows)) {
    b.windows->EnterWindowScreen();
  }
  b.windows->ReleaseOwner(pc::CurrentProgram().pspSegment);
  EndWindows();
}

}  // namespace

void CheckEnvironment() {
  constexpr std::string_view kMissing = "This program requiers RIXO operating environment...";
  env::EnvServiceTable* table = ServiceTable();
  if (!table) Refuse(kMissing, 1);
  env::ModuleInterface iface;
  const std::uint16_t* ident = table->IdentWordPtr();
  // GetModule is called only after the ident word has matched; a null ident pointer or a different
  // word leads to the refusal below.
  if (ident && *ident == env::kLiveIdent) table->GetModule(env::kEnvironmentModule, iface);
  if (!iface.table) Refuse(kMissing, 1);
  Bound().env = table;
}

void BindKeyboard() {
  env::EnvServiceTable& table = Env();
  void* keyboard = ModuleTable(table, env::kKeyboardModule);
  // A present module without a table could not be called either.
  if (!table.ModulePresent(env::kKeyboardModule) || !keyboard) Refuse("Zenta Keyboard not loaded...", 0);
  Bound().keyboard = static_cast<env::KeyboardOps*>(keyboard);
}

void BindWindows() {
  constexpr std::string_view kMissing = "Zenta Windows not loaded...";
  env::EnvServiceTable& table = Env();
  if (!table.ModulePresent(env::kWindowsModule)) Refuse(kMissing, 0);
  void* windows = ModuleTable(table, env::kWindowsModule);
  if (!windows) Refuse(kMissing, 0);
  Binding& b = Bound();
  b.windows = static_cast<env::WindowOps*>(windows);
  b.owner = &pc::CurrentProgram();
  // The hook dereferences the stored windows table, so that assignment has to come before this
  // registration.
  rtl::AddExitProc(ExitHook);
  // Read before the screen is switched, because the exit hook needs the state the program found.
  b.dosScreenAtStart = DosScreenShown(*b.windows);
  if (b.dosScreenAtStart) b.windows->EnterWindowScreen();
}

void StartEnvironment() {
  CheckEnvironment();
  BindKeyboard();
  BindWindows();
}

void StartCommonLibrary() {
  CheckEnvironment();
  // Runs after CheckEnvironment because its search for a driver can fall back on the bound service
  // table.
  InitExpandedMemory();
  BindKeyboard();
  BindWindows();
}

env::EnvServiceTable& Env() {
  if (!EnvironmentBound()) throw std::logic_error("the RIXO environment is not bound");
  return *Bound().env;
}

env::WindowOps& Windows() {
  if (!WindowsBound()) throw std::logic_error("the windows module is not bound");
  return *Bound().windows;
}

env::KeyboardOps& Keyboard() {
  if (!KeyboardBound()) throw std::logic_error("the keyboard module is not bound");
  return *Bound().keyboard;
}

bool EnvironmentBound() { return Bound().env != nullptr; }
bool WindowsBound() { return Bound().windows != nullptr; }
bool KeyboardBound() { return Bound().keyboard != nullptr; }

pc::ProgramContext& OwnProgram() {
  Binding& b = Bound();
  // Before BindWindows has recorded an owner, the current program stands in.
  return b.owner ? *b.owner : pc::CurrentProgram();
}

}  // namespace common
