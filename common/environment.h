#pragma once
// The binding to the resident RIXO environment: its service table, the
// keyboard module and the windows module, bound once per program at
// start-up and kept in the program's own state.
#include "platform/env/env.h"
#include "platform/pc/program.h"

namespace common {

// Each ends the program with its message when the environment is missing:
// exit code 1 without the environment, 0 without a module.
void CheckEnvironment();  // "This program requiers RIXO operating environment..."
void BindKeyboard();      // "Zenta Keyboard not loaded..."
void BindWindows();       // "Zenta Windows not loaded..."; installs the exit hook

// CheckEnvironment, BindKeyboard, BindWindows.
void StartEnvironment();
// The start-up both programs make: CheckEnvironment, InitExpandedMemory,
// BindKeyboard, BindWindows.
void StartCommonLibrary();

// The bound tables of the current program. Calling one before its binding
// is a programming error (std::logic_error).
env::EnvServiceTable& Env();
env::WindowOps& Windows();
env::KeyboardOps& Keyboard();
bool EnvironmentBound();
bool WindowsBound();
bool KeyboardBound();

// The program whose data the library recorded when it bound the windows
// module: procedures entered from outside switch to it.
pc::ProgramContext& OwnProgram();

}  // namespace common
