#pragma once
// The real rixo program started headless, as a script would: its keys come
// from a pipe the test holds open (so it waits, serving its socket, until
// the pipe closes or it is killed), its output goes to files. Its XDG
// folders are only those the test gives it.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"
#include "tests/support/host_files.h"

extern char** environ;

namespace support {

class HostProcess {
 public:
  // environment: NAME=VALUE entries added to the test's own. user: run as
  // that user (uid, gid) instead of the test's, when the test is root.
  HostProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
              const std::filesystem::path& outputFolder, const std::string& program = RIXO_BINARY,
              std::optional<std::pair<uid_t, gid_t>> user = std::nullopt)
      : out_(outputFolder / ("out-" + std::to_string(++serial_))), err_(out_.string() + ".err") {
    int keys[2];
    // Close-on-exec: another host started later must not hold these keys open.
    if (pipe2(keys, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(keys[0], STDIN_FILENO);
      close(keys[1]);
      freopen(out_.c_str(), "w", stdout);
      freopen(err_.c_str(), "w", stderr);
      DropInheritedXdg();
      for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      if (user && (setgroups(0, nullptr) != 0 || setgid(user->second) != 0 || setuid(user->first) != 0)) _exit(126);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(keys[0]);
    keys_ = keys[1];
  }
  ~HostProcess() {
    if (pid_ > 0 && !waited_) Kill();
    if (keys_ >= 0) close(keys_);
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  int Pid() const { return pid_; }
  void Kill() {
    kill(pid_, SIGKILL);
    Wait();
  }
  // Closing its keys ends the programs' key waits: the host ends.
  int EndInput() {
    close(keys_);
    keys_ = -1;
    return Wait();
  }
  bool Type(std::string_view keys) const { return write(keys_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()); }
  // Closes its keys and gives it `limit` to end; killed when it does not.
  int EndInputWithin(std::chrono::milliseconds limit) {
    close(keys_);
    keys_ = -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (!waited_ && waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        Kill();
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!waited_) Record(status);
    return status_;
  }
  int Wait() {
    if (waited_) return status_;
    int status = 0;
    waitpid(pid_, &status, 0);
    Record(status);
    return status_;
  }
  std::string Err() const { return ReadFile(err_); }
  std::string Out() const { return ReadFile(out_); }

 private:
  void Record(int status) {
    waited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  static void DropInheritedXdg() {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "XDG_", 4) == 0) names.emplace_back(*e, std::strcspn(*e, "="));
    for (const std::string& name : names) unsetenv(name.c_str());
  }
  static inline int serial_ = 0;
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  int keys_ = -1;
  bool waited_ = false;
  int status_ = -1;
};

}  // namespace support
