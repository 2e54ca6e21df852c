#pragma once
// Ghostscript's library, run in a child process of its own (an instance
// a process is what the library allows, and children run side by side):
// its arguments in, what its output device writes handed over as it comes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

struct GhostscriptRun {
  bool ok = false;
  std::string said;  // the first error ghostscript printed, when it printed one
};

// args without the program name and without -sOutputFile.
GhostscriptRun RunGhostscript(const std::vector<std::string>& args, const std::function<void(std::string_view)>& output);

}  // namespace convert
