#pragma once
// The driver's queues when no workstation runs: the driver is made over the
// C: folder's queue files and takes their lock, but is never installed, so
// nothing runs on the line and the screen stays untouched.
#include <functional>

#include "apps/rixo/commands.h"

namespace rixo {

// Runs work on such a workstation and returns its exit code; when the
// queue cannot be had (another process holds it, a drive folder is
// missing), one line and kCommandNoAnswer or kCommandUsage.
int WithQueueFiles(const CommandCall& call, const std::function<int(Workstation& ws)>& work);

// The answer to a command that asks the running workstation first (with
// these words) and does without it when none runs. The one --wait covers
// the connection and the answer together.
int AskOrUseQueueFiles(const CommandCall& call, const std::vector<std::string>& request,
                       const std::function<int(Workstation& ws)>& work);

}  // namespace rixo
