#pragma once
// Who the workstation is on the fax server: the user of the settings (or
// the workstation's own user) and the password read from its file at each
// login, the file checked first: the password goes to the server and
// nowhere else, so a file that others may read is refused, not read.
#include <string>

#include "platform/cas/settings/settings.h"

namespace cas::hylafax {

struct Login {
  std::string user;
  std::string password;  // wiped when the Login goes
  std::string why;       // why there is no login; empty when there is one
  Login() = default;
  Login(const Login&) = delete;
  Login& operator=(const Login&) = delete;
  ~Login();
};

// Why the password file cannot be used, or empty: one line for the boot
// message and the journal, naming the file but never what it holds.
std::string PasswordFileProblem(const std::string& file);
// The user and password to log in with now.
void ReadLogin(const HylafaxSettings& settings, Login& login);

}  // namespace cas::hylafax
