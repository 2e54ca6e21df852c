#pragma once
// The small `rixo` program and the full one beside it, which it becomes
// (exec, with the same words) for everything it does not do itself.
#include <filesystem>

namespace rixo {

inline constexpr const char* kFullProgramName = "rixo-workstation";

// The full program: in the folder of this one.
std::filesystem::path FullProgram();
// Becomes the full program with this process's words; returns only when it
// cannot be started, with the exit code to end with.
int RunFullProgram();

}  // namespace rixo
