#pragma once
// The driver's queues when no workstation runs: the driver is made over the
// C: folder's queue files and takes their lock, but is never installed, so
// nothing runs on the line and the screen stays untouched.
#include <functional>

#include "apps/rixo/commands.h"
#include "platform/cas/driver/event_store.h"

namespace rixo {

// Runs work on such a workstation and returns its exit code; when the
// queue cannot be had (another process holds it, a drive folder is
// missing), one line and kCommandNoAnswer or kCommandUsage. access says
// whether work only looks (and nothing is written) or changes an event;
// neither mends what the last run left, which is the driver's at boot.
int WithQueueFiles(const CommandCall& call, cas::QueueAccess access, const std::function<int(Workstation& ws)>& work);

// The answer to a command that asks the running workstation first (with
// these words) and does without it when none runs. The one --wait covers
// the connection and the answer together.
int AskOrUseQueueFiles(const CommandCall& call, const std::vector<std::string>& request, cas::QueueAccess access,
                       const std::function<int(Workstation& ws)>& work);

}  // namespace rixo
