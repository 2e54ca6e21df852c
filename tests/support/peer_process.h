#pragma once
// A program run beside a test (a fax peer, a server, the modem pair) that
// never outlives it, even when the test is killed, and holds none of the
// test's descriptors (a lock the test's caller took stays that caller's).
// A keeper process stands between: it runs the program in a process group
// of its own and holds a pipe from the test; when the test closes the pipe
// (Stop) or dies, the keeper ends the program's whole group, SIGTERM and
// SIGKILL two seconds later. (The parent-death signal alone would not do:
// a server that changes its user loses it.) Output goes to files.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace support {

class PeerProcess {
 public:
  // output: standard output goes there, standard error to output + ".err";
  // nothing given, both go where the test's go.
  explicit PeerProcess(std::vector<std::string> args, const std::filesystem::path& output = {}) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = output.string(), err = output.empty() ? "" : out + ".err";
    int link[2];
    if (pipe2(link, O_CLOEXEC) != 0) return;
    keeper_ = fork();
    if (keeper_ == 0) Keep(link[0], argv.data(), out, err);
    close(link[0]);
    link_ = link[1];
    if (keeper_ < 0) Close();
  }
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool Running() const { return keeper_ > 0; }
  // Gone at once, with all it started, as a pulled plug is.
  void Kill() { End(true); }
  // Asked to end (SIGTERM), then killed with its group after two seconds.
  void Stop() { End(false); }
  // Waits for the program to end by itself; its exit code, or -1.
  int Wait(int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 50 && keeper_ > 0; ++i) {
      if (waitpid(keeper_, &status, WNOHANG) == keeper_) {
        keeper_ = -1;
        Close();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  static constexpr char kKillNow = 'K';

  void End(bool now) {
    if (keeper_ <= 0) return;
    if (now && link_ >= 0) (void)!write(link_, &kKillNow, 1);
    Close();
    waitpid(keeper_, nullptr, 0);
    keeper_ = -1;
  }
  void Close() {
    if (link_ >= 0) close(link_);
    link_ = -1;
  }

  // In the forked keeper: only calls safe after a fork of a threaded process.
  [[noreturn]] static void Keep(int link, char* const* argv, const std::string& out, const std::string& err) {
    // The write ends of other peers' keepers are not this one's to hold.
    if (link > 3) syscall(SYS_close_range, 3u, static_cast<unsigned>(link - 1), 0u);
    syscall(SYS_close_range, static_cast<unsigned>(link + 1), UINT_MAX, 0u);
    signal(SIGTERM, SIG_IGN);
    const pid_t program = fork();
    if (program == 0) {
      signal(SIGTERM, SIG_DFL);
      setpgid(0, 0);
      if (!out.empty()) {
        Redirect(out, STDOUT_FILENO);
        Redirect(err, STDERR_FILENO);
      }
      syscall(SYS_close_range, 3u, UINT_MAX, 0u);
      execve(argv[0], argv, environ);
      _exit(127);
    }
    if (program < 0) _exit(127);
    setpgid(program, program);
    int status = 0;
    for (;;) {
      if (waitpid(program, &status, WNOHANG) == program) {
        kill(-program, SIGKILL);  // what it left behind in its group
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
      }
      pollfd p{link, POLLIN, 0};
      if (poll(&p, 1, 20) == 0) continue;
      char said = 0;
      const bool now = read(link, &said, 1) == 1 && said == kKillNow;
      kill(-program, now ? SIGKILL : SIGTERM);
      for (int i = 0; i < 100 && !now && waitpid(program, &status, WNOHANG) == 0; ++i) poll(nullptr, 0, 20);
      kill(-program, SIGKILL);
      waitpid(program, &status, 0);
      _exit(0);
    }
  }
  static void Redirect(const std::string& file, int fd) {
    const int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }

  pid_t keeper_ = -1;
  int link_ = -1;  // the keeper ends the program when this closes
};

}  // namespace support
