/*
 * Settles who logs in to the fax server and with what password. ReadLogin picks the user first,
 * has PasswordFileProblem judge the file by its path and metadata, and only then opens it and
 * takes its first line. A failure puts its reason in login.why and returns early. ReadLogin
 * doesn't reset why or password on entry, so it needs a freshly made Login.
 */
#include "platform/cas/lines/hylafax/hylafax_login.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cas::hylafax {

namespace {

// A password is one short line; a longer file is no password file.
constexpr std::size_t kLongestFile = 1024;

std::string ModeText(mode_t mode) {
  char text[8];
  // The mask drops the file type bits: a regular file's 0100644 prints as 0644.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

Login::~Login() {
  // Not left in freed memory.
  volatile char* p = password.data();
  // Writing through a volatile pointer keeps the compiler from dropping stores to memory that is
  // about to be freed.
  for (std::size_t i = 0; i < password.size(); ++i) p[i] = 0;
}

std::string PasswordFileProblem(const std::string& file) {
  const std::string named = "hylafax-password-file " + file;
  if (file.empty() || file[0] != '/') return named + " is not an absolute path";
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return named + " cannot be read (" + std::strerror(errno) + ")";
  if (!S_ISREG(info.st_mode)) return named + " is not a file";
  if (info.st_uid != geteuid()) return named + " is not the workstation user's own file";
  // 077 covers the group and other bits: 0640 leaves 040 and is refused, 0600 leaves 0 and passes.
  if ((info.st_mode & 077) != 0)
    return named + " may be read by others (mode " + ModeText(info.st_mode) + "); chmod 600 it";
  if (static_cast<std::size_t>(info.st_size) > kLongestFile) return named + " is too long for a password file";
  return "";
}

void ReadLogin(const HylafaxSettings& settings, Login& login) {
  login.user = settings.user;
  if (login.user.empty()) {
    const passwd* me = getpwuid(geteuid());
    login.user = me != nullptr ? me->pw_name : "";
  }
  if (login.user.empty()) {
    login.why = "no hylafax-user is set, and the workstation's user has no name";
    return;
  }
  if (settings.passwordFile.empty()) return;
  if (std::string problem = PasswordFileProblem(settings.passwordFile); !problem.empty()) {
    login.why = std::move(problem);
    return;
  }
  // O_NOFOLLOW makes open fail when the last part of the path is a symbolic link.
  const int fd = open(settings.passwordFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    login.why = "hylafax-password-file " + settings.passwordFile + " cannot be read (" + std::strerror(errno) + ")";
    return;
  }
  char buffer[kLongestFile + 1];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  std::size_t end = n > 0 ? static_cast<std::size_t>(n) : 0;
  // Moving end to i also stops the loop, so "abc\r\n" gives a password of 3 characters.
  for (std::size_t i = 0; i < end; ++i)
    if (buffer[i] == '\n' || buffer[i] == '\r') end = i;
  login.password.assign(buffer, end);
  volatile char* wipe = buffer;
  for (std::size_t i = 0; i < sizeof buffer; ++i) wipe[i] = 0;
  // The cast keeps bytes from 0x80 up, as in UTF-8, from counting as negative and so as control
  // characters; a tab is refused.
  for (const char c : login.password)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      login.password.clear();
      login.why = "hylafax-password-file " + settings.passwordFile + " holds a character no password has";
      return;
    }
}

}  // namespace cas::hylafax
