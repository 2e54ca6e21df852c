/*
 * Runs a program two forks down: the caller's child is a keeper, and the keeper's child is the
 * renderer. Start gathers arguments, environment, pipes and descriptors into one Launch, forks the
 * keeper and hands back the read ends of both pipes. The keeper waits for the renderer, clears the
 * scratch folder and passes the result on as its own exit code. Kill and Succeeded deal with the
 * keeper alone, so once the keeper is reaped the renderer has been dealt with too.
 */
#include "apps/convert/renderer_process.h"

#include <dirent.h>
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
// File i becomes descriptor 4 + i: with two files the targets are 0 to 5, and 6 is the first
// number beyond them.
constexpr int kFirstFileFd = 4;

// All the keeper and the renderer use, made before fork: between fork and
// exec only calls that are safe in a child of a threaded process, no
// allocation, no locks.
struct Launch {
  char* const* argv = nullptr;
  char* const* environment = nullptr;
  int output = -1, messages = -1, input = -1;
  const int* files = nullptr;
  int fileCount = 0;
  int scratch = -1;                     // the scratch folder, open
  const char* scratchPath = nullptr;
  pid_t parent = -1;
  rlimit memory{};
};

[[noreturn]] void BecomeRenderer(const Launch& l, pid_t keeper) {
  sigset_t none;
  sigemptyset(&none);
  // The keeper blocked SIGTERM and SIGCHLD, and a signal mask outlives execve: without this the
  // renderer would run with both blocked.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != keeper) _exit(127);  // the keeper went before the line above
  // Moved out of the way first: any of them may be one of the targets.
  const int free = kFirstFileFd + l.fileCount;
  // F_DUPFD gives the lowest unused number from free up, so no copy sits on a target that a dup2
  // below overwrites.
  const int input = fcntl(l.input, F_DUPFD, free), messages = fcntl(l.messages, F_DUPFD, free),
            output = fcntl(l.output, F_DUPFD, free);
  if (input < 0 || messages < 0 || output < 0) _exit(127);
  int moved[16];
  for (int i = 0; i < l.fileCount; ++i)
    if ((moved[i] = fcntl(l.files[i], F_DUPFD, free)) < 0) _exit(127);
  dup2(input, 0);
  dup2(messages, 1);
  dup2(messages, 2);
  dup2(output, kOutputFd);
  for (int i = 0; i < l.fileCount; ++i) dup2(moved[i], kFirstFileFd + i);
  // Closes the copies and whatever else was inherited beyond the targets.
  close_range(static_cast<unsigned>(free), ~0u, 0);
  setrlimit(RLIMIT_AS, &l.memory);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // Returns only on failure, which then shows as exit code 127.
  execve(l.argv[0], l.argv, l.environment);
  _exit(127);
}

// Until the renderer ends; an end of this process or Kill() (SIGTERM) ends it.
int WaitForRenderer(pid_t renderer, const sigset_t& watched) {
  // SIGCHLD was blocked before the fork, so a renderer that ends between waitpid and sigwaitinfo
  // leaves it pending and the wait returns at once. After SIGTERM the loop goes on until the
  // killed renderer is reaped.
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(renderer, &status, WNOHANG);
    if (ended == renderer) return status;
    if (ended < 0 && errno != EINTR) return 127 << 8;
    siginfo_t info;
    if (sigwaitinfo(&watched, &info) == SIGTERM) kill(renderer, SIGKILL);
  }
}

// What the renderer left in the folder (open as folder), and the folder.
void RemoveScratch(int folder, const char* path) {
  alignas(dirent64) char buffer[4096];
  // Removing entries while a folder is read can make the reading skip some, so passes from the
  // start repeat until one removes nothing.
  for (bool removed = true; removed;) {
    removed = false;
    lseek(folder, 0, SEEK_SET);
    for (ssize_t n; (n = getdents64(folder, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        removed |= unlinkat(folder, name, 0) == 0;
      }
    }
  }
  rmdir(path);
}

[[noreturn]] void KeepRenderer(const Launch& l) {
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGCHLD);
  // Blocked before the renderer exists, so its SIGCHLD cannot come too early to be seen, and
  // SIGTERM waits for sigwaitinfo instead of ending the keeper.
  sigprocmask(SIG_BLOCK, &watched, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != l.parent) _exit(127);  // the parent went before the line above
  const pid_t keeper = getpid();
  const pid_t renderer = fork();
  if (renderer == 0) BecomeRenderer(l, keeper);
  // The pipes are the renderer's alone: they close when it ends.
  int folder = -1;
  // The folder moves to descriptor 0, so that one close_range from 1 closes the rest. A pipe's
  // write end left open here would keep the caller from seeing end of file.
  if (l.scratch >= 0) folder = dup2(l.scratch, 0);
  close_range(folder == 0 ? 1 : 0, ~0u, 0);
  const int status = renderer > 0 ? WaitForRenderer(renderer, watched) : 127 << 8;
  if (folder == 0) RemoveScratch(folder, l.scratchPath);
  // An end by signal becomes 128 plus its number, as 137 for SIGKILL (9), so it cannot pass for
  // success.
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

std::string Failed(const char* what) { return std::string("cannot start the renderer (") + what + ")"; }

}  // namespace

std::optional<RendererProcess> RendererProcess::Start(const std::vector<std::string>& args, std::size_t memoryBytes,
                                                      std::string& error, const RendererFiles& files) {
  // BecomeRenderer moves the files through an array of 16.
  if (files.descriptors.size() > 16) {
    error = Failed("too many files");
    return std::nullopt;
  }
  // argv points into these strings, so they must stay unchanged until fork has copied them.
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings;
  if (!files.scratch.empty()) settings = {"TMPDIR=" + files.scratch.string(), "TEMP=" + files.scratch.string()};
  std::vector<char*> environment;
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  const std::string scratchPath = files.scratch.string();

  host::HostPipe output, messages;
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int scratch = files.scratch.empty() ? -1 : open(scratchPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (input < 0 || !output.Open() || !messages.Open() || (!files.scratch.empty() && scratch < 0)) {
    error = Failed(std::strerror(errno));
    if (input >= 0) close(input);
    if (scratch >= 0) close(scratch);
    return std::nullopt;
  }
  Launch launch;
  launch.argv = argv.data();
  launch.environment = environment.data();
  launch.output = output.Write();
  launch.messages = messages.Write();
  launch.input = input;
  launch.files = files.descriptors.data();
  launch.fileCount = static_cast<int>(files.descriptors.size());
  launch.scratch = scratch;
  launch.scratchPath = scratchPath.c_str();
  launch.parent = getpid();
  launch.memory = {memoryBytes, memoryBytes};
  const pid_t keeper = fork();
  if (keeper == 0) KeepRenderer(launch);
  // Kept before the close calls can change errno.
  const int forkError = errno;
  close(input);
  if (scratch >= 0) close(scratch);
  if (keeper < 0) {
    error = Failed(std::strerror(forkError));
    return std::nullopt;
  }
  // With a write end still open here, reading would not come to end of file when the renderer
  // ends.
  output.CloseWrite();
  messages.CloseWrite();
  return RendererProcess(keeper, output.TakeRead(), messages.TakeRead());
}

RendererProcess::RendererProcess(RendererProcess&& other) noexcept
    : keeper_(other.keeper_), output_(other.output_), messages_(other.messages_), reaped_(other.reaped_),
      status_(other.status_) {
  // The moved-from object must own nothing, or its destructor would kill the keeper and close the
  // pipes.
  other.keeper_ = -1;
  other.output_ = other.messages_ = -1;
}

RendererProcess::~RendererProcess() {
  if (keeper_ > 0 && !reaped_) {
    Kill();
    Succeeded();
  }
  if (output_ >= 0) close(output_);
  if (messages_ >= 0) close(messages_);
}

// The keeper ends the renderer and clears its scratch folder before it ends.
void RendererProcess::Kill() {
  // Once reaped, the number may belong to another process, so no signal is sent.
  if (keeper_ > 0 && !reaped_) kill(keeper_, SIGTERM);
}

bool RendererProcess::Succeeded() {
  // The status is kept, so a later call answers without waiting. The pipes are not read here: a
  // renderer blocked on a full one must be killed first, or this does not return.
  while (keeper_ > 0 && !reaped_) {
    if (waitpid(keeper_, &status_, 0) == keeper_) reaped_ = true;
    else if (errno != EINTR) break;
  }
  return reaped_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

}  // namespace convert
