#pragma once
// The real rixo program started headless, as a script would: its keys come
// from a pipe the test holds open (so it waits, serving its socket, until
// the pipe closes or it is killed), its output goes to files.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace rixo::testing {

class HostProcess {
 public:
  // environment: NAME=VALUE entries added to the test's own.
  HostProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
              const std::filesystem::path& outputFolder)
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
      for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      std::vector<char*> argv{const_cast<char*>(RIXO_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(RIXO_BINARY, argv.data());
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
  int Wait() {
    if (waited_) return status_;
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  std::string Err() const { return Read(err_); }
  std::string Out() const { return Read(out_); }

 private:
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static inline int serial_ = 0;
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  int keys_ = -1;
  bool waited_ = false;
  int status_ = -1;
};

// Waits (generously) until check() holds; false when it never did.
template <typename Check>
bool Eventually(Check check, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace rixo::testing
