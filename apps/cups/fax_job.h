#pragma once
// What a print job sent to a "rixo:" printer asks for: the number to fax
// it to and the destination's name, from the job's options, the printer's
// device URI and the job's title, and what CUPS is told at the end.
#include <string>
#include <string_view>

namespace cups_backend {

struct FaxJob {
  std::string number;  // dialling characters only; empty when error is set
  std::string name;    // the destination's name; may be empty
  std::string owner;   // the user whose workstation faxes it: the printer's
  std::string driveC;  // the workstation's C: folder; empty for the owner's default
  std::string error;
};

// The number comes from the job's "fax-number" option, else from the URI
// (rixo:/0201234567), else from a title that is a number; the name from
// the "fax-name" option or the URI's "to" (rixo:/0201234567?to=Smith); the
// owner and the workstation's C: folder from the URI only, which the admin
// sets (rixo:/?owner=smith&drive=/srv/fax/C). Every value is checked as
// `rixo send` checks it. options is the job's option text as CUPS gives it.
FaxJob FaxJobFor(std::string_view deviceUri, const char* options, std::string_view title);

// The backend's exit code for `rixo send`'s: a fax that will not go is
// cancelled, one that may go later is retried.
int BackendExitCode(int sendExitCode);

}  // namespace cups_backend
