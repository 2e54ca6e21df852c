#pragma once
// A fax printer belongs to one workstation: its owner is named in the
// printer's device URI (rixo:/...?owner=USER), which only the admin sets at
// lpadmin time. The job's user name is what the client says, so it decides
// nothing: CUPS's access list of the printer says who may print to it.
// cupsd runs a backend that only its owner may run (mode 0700) as root;
// the backend then becomes the printer's owner, never stays root, and runs
// `rixo send` as that user with an environment of its own.
#include <string>
#include <vector>

namespace cups_backend {

struct PrinterOwner {
  std::vector<std::string> environment;  // NAME=VALUE: all the child gets
  std::string error;                     // empty when the backend is the owner now
};

// As root: becomes the user (groups, group, user). Not as root: checks that
// the backend runs as that user. Never root's own: a printer owned by root
// is refused.
PrinterOwner BecomePrinterOwner(const std::string& user);

}  // namespace cups_backend
