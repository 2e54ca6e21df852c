#pragma once
// The host process from its command line to its exit code.
#include <string>
#include <vector>

namespace rixo {

// args without the program's own name.
int HostMain(const std::vector<std::string>& args);

}  // namespace rixo
