// `rixo`: the commands that only ask the running workstation (handover,
// queue, cancel) or read its files (inbox) run in this small program,
// which starts in a millisecond; the workstation itself and every other
// command are the full program beside it (thin_commands.h).
#include <iostream>
#include <string>
#include <vector>

#include "apps/rixo/commands.h"
#include "apps/rixo/options.h"
#include "apps/rixo/thin_commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << rixo::UsageText();
    return 0;
  }
  if (const rixo::Command* command = args.empty() ? nullptr : rixo::FindCommand(args[0]))
    return rixo::RunCommand(*command, {args.begin() + 1, args.end()}, std::cout, std::cerr);
  return rixo::RunFullProgram();
}
