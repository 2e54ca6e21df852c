#pragma once
// cupsd runs a backend that only its owner may run (mode 0700) as root.
// The fax then goes through the workstation of the job's owner, as that
// user: the control socket answers only its own user.
#include <string>

namespace cups_backend {

// As root: becomes the user (groups, group, user; HOME and the runtime
// folder set for them). Not as root: checks that the job is this user's.
// Empty when it worked, else why not.
std::string BecomeJobOwner(const std::string& user);

}  // namespace cups_backend
