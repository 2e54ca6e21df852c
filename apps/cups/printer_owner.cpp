#include "apps/cups/printer_owner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cups_backend {

namespace {

PrinterOwner Refused(std::string why) { return {{}, std::move(why)}; }

// getpwnam's record is overwritten by the next lookup: a copy.
struct User {
  std::string name, home;
  uid_t uid = 0;
  gid_t gid = 0;
};

// What `rixo send` needs and nothing that could change what it loads,
// where it writes or how it reads its words (LD_*, IFS, TMPDIR, ...).
std::vector<std::string> CleanEnvironment(const User& owner) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + owner.home, "USER=" + owner.name,
                                  "LOGNAME=" + owner.name, "LANG=C.UTF-8"};
  // The owner's session folder, where their workstation's socket is; without
  // one the workstation uses its private folder in /tmp.
  const std::string runtime = "/run/user/" + std::to_string(owner.uid);
  struct stat info {};
  if (stat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == owner.uid)
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
  return env;
}

}  // namespace

PrinterOwner BecomePrinterOwner(const std::string& user) {
  if (user.empty())
    return Refused("the printer names no owner: make it with lpadmin -v 'rixo:/NUMBER?owner=USER' (see the README)");
  const passwd* found = getpwnam(user.c_str());
  if (!found) return Refused("the printer's owner \"" + user + "\" is not a user of this machine");
  const User owner{found->pw_name, found->pw_dir, found->pw_uid, found->pw_gid};
  if (owner.uid == 0) return Refused("the printer's owner is root: a fax printer belongs to a user's workstation");
  if (geteuid() != 0) {
    if (owner.uid == geteuid() && getuid() == geteuid()) return {CleanEnvironment(owner), ""};
    return Refused("the backend runs as another user than the printer's owner " + user +
                   "; install it with mode 0700 so that cupsd runs it as root");
  }
  if (initgroups(owner.name.c_str(), owner.gid) != 0 || setgid(owner.gid) != 0 || setuid(owner.uid) != 0)
    return Refused("cannot become the printer's owner " + user);
  if (setuid(0) == 0 || geteuid() == 0) return Refused("the backend could not give up root");
  return {CleanEnvironment(owner), ""};
}

}  // namespace cups_backend
