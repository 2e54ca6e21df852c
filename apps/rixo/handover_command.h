#pragma once
// `rixo handover DOCUMENT DESTINATION`: asks the running workstation, over
// its control socket, to hand a document to the resident monitor.
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "apps/rixo/control_socket.h"

namespace rixo {

enum class HandOverOutcome {
  Reached,        // the entry was present and called
  NoEntry,        // the workstation runs, the monitor is not installed
  NoWorkstation,  // nothing listens at the socket
  Refused,        // the workstation answered that the request was malformed
  NoAnswer,       // connected, but no answer in time (or an unknown one)
  NotOurs,        // the socket belongs to another user
  TooLong,        // a text longer than 255 bytes; nothing was sent
};

HandOverOutcome HandOver(const std::string& socketPath, const HandOverRequest& request,
                         std::chrono::milliseconds wait = std::chrono::seconds(30));

// args are the words after "handover". Returns the process's exit code:
// 0 only when the monitor was reached.
int RunHandoverCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same, against a given socket, for tests.
int RunHandoverCommand(const std::vector<std::string>& args, const std::string& socketPath,
                       std::chrono::milliseconds wait, std::ostream& out, std::ostream& err);

}  // namespace rixo
