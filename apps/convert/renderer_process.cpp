#include "apps/convert/renderer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/host_pipe.h"

namespace convert {

namespace {

constexpr int kOutputFd = 3;

// Between fork and exec only calls that are safe in a child of a threaded
// process: no allocation, no locks.
[[noreturn]] void BecomeRenderer(char* const* argv, int output, int messages, int input, pid_t parent,
                                 const rlimit& memory) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the parent went before the line above
  // Moved out of the way first: any of them may be one of the targets.
  input = fcntl(input, F_DUPFD, kOutputFd + 1);
  messages = fcntl(messages, F_DUPFD, kOutputFd + 1);
  output = fcntl(output, F_DUPFD, kOutputFd + 1);
  if (input < 0 || messages < 0 || output < 0) _exit(127);
  dup2(input, 0);
  dup2(messages, 1);
  dup2(messages, 2);
  dup2(output, kOutputFd);
  close_range(kOutputFd + 1, ~0u, 0);
  setrlimit(RLIMIT_AS, &memory);
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  char* const environment[] = {nullptr};
  execve(argv[0], argv, environment);
  _exit(127);
}

}  // namespace

std::optional<RendererProcess> RendererProcess::Start(const std::vector<std::string>& args, std::size_t memoryBytes,
                                                      std::string& error) {
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const rlimit memory{memoryBytes, memoryBytes};
  host::HostPipe output, messages;
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (input < 0 || !output.Open() || !messages.Open()) {
    error = std::string("cannot start the renderer (") + std::strerror(errno) + ")";
    if (input >= 0) close(input);
    return std::nullopt;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) BecomeRenderer(argv.data(), output.Write(), messages.Write(), input, parent, memory);
  const int forkError = errno;
  close(input);
  if (pid < 0) {
    error = std::string("cannot start the renderer (") + std::strerror(forkError) + ")";
    return std::nullopt;
  }
  output.CloseWrite();
  messages.CloseWrite();
  return RendererProcess(pid, output.TakeRead(), messages.TakeRead());
}

RendererProcess::RendererProcess(RendererProcess&& other) noexcept
    : pid_(other.pid_), output_(other.output_), messages_(other.messages_), reaped_(other.reaped_),
      status_(other.status_) {
  other.pid_ = -1;
  other.output_ = other.messages_ = -1;
}

RendererProcess::~RendererProcess() {
  if (pid_ > 0 && !reaped_) {
    Kill();
    Succeeded();
  }
  if (output_ >= 0) close(output_);
  if (messages_ >= 0) close(messages_);
}

void RendererProcess::Kill() {
  if (pid_ > 0 && !reaped_) kill(pid_, SIGKILL);
}

bool RendererProcess::Succeeded() {
  while (pid_ > 0 && !reaped_) {
    if (waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
    else if (errno != EINTR) break;
  }
  return reaped_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

}  // namespace convert
