/*
 * Turns a root process into the job's user and tests that the change holds, or checks that a
 * non-root process already runs as that user.
 */
#include "apps/cups/job_owner.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace cups_backend {

std::string BecomeJobOwner(const std::string& user) {
  const passwd* owner = getpwnam(user.c_str());
  if (!owner) return "the job's user \"" + user + "\" is not a user of this machine";
  if (geteuid() != 0) {
    if (owner->pw_uid == geteuid()) return "";
    return "the backend runs as another user than the job's (" + user +
           "); install it with mode 0700 so that cupsd runs it as root";
  }
  if (owner->pw_uid == 0) return "";  // root's own job
  // The order matters: setting groups needs root, so setuid comes last.
  if (initgroups(owner->pw_name, owner->pw_gid) != 0 || setgid(owner->pw_gid) != 0 || setuid(owner->pw_uid) != 0)
    return "cannot become the job's user " + user;
  // This call has to fail; success would mean root can still be regained.
  if (setuid(0) == 0) return "the backend could not give up root";
  setenv("HOME", owner->pw_dir, 1);
  setenv("USER", owner->pw_name, 1);
  setenv("LOGNAME", owner->pw_name, 1);
  setenv("XDG_RUNTIME_DIR", ("/run/user/" + std::to_string(owner->pw_uid)).c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  return "";
}

}  // namespace cups_backend
