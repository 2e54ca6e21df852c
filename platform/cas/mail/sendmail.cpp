/*
 * Hands a message to a sendmail program and judges from its exit status, and from how much it
 * took, whether the mail was accepted. RunSendmail starts the program on two pipes, and Converse
 * writes the message and collects the output in turns on one thread until the program ends or the
 * deadline passes. The output serves only to explain a failure.
 */
#include "platform/cas/mail/sendmail.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/host/host_pipe.h"

extern char** environ;

namespace cas {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMostSaid = 4096;

// SIGPIPE held back on this thread while it writes to the pipe, and one
// that a closed pipe raised taken away again, so that a sendmail that
// stops reading never ends our process.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~PipeSignalHeld() {
    const timespec none{0, 0};
    // Pending SIGPIPEs are taken before the old mask returns; unblocked first, one would be
    // delivered and could end the process.
    while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_{}, before_{};
};

// Gives the ending of a problem text: "queue full\r\nmore" becomes ": queue full", and an empty
// first line adds nothing.
std::string FirstLine(const std::string& said) {
  std::string line = said.substr(0, said.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.empty() ? "" : ": " + line;
}

std::string HowItEnded(int status, const std::string& said) {
  if (WIFEXITED(status)) return "sendmail ended with status " + std::to_string(WEXITSTATUS(status)) + FirstLine(said);
  if (WIFSIGNALED(status)) return "sendmail was ended by signal " + std::to_string(WTERMSIG(status)) + FirstLine(said);
  return "sendmail ended oddly" + FirstLine(said);
}

// Feeds the message in and takes what the program says until it has
// ended (a program that leaves a child of its own holding the output is
// not waited for beyond its own end), or the deadline; then it is killed
// and there is no status.
std::optional<int> Converse(pid_t pid, host::HostPipe& in, host::HostPipe& out, std::string_view message, Clock::time_point deadline,
                            std::size_t& written, std::string& said) {
  // Neither end may block: a program stuck writing its output while we are stuck writing its input
  // would hang both, and the deadline would go unchecked.
  fcntl(in.Write(), F_SETFL, O_NONBLOCK);
  fcntl(out.Read(), F_SETFL, O_NONBLOCK);
  if (message.empty()) in.CloseWrite();
  std::optional<int> status;
  while (!status || out.Read() >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // poll skips negative descriptors, so an end that is already closed needs no case of its own.
    pollfd fds[2] = {{out.Read(), POLLIN, 0}, {in.Write(), POLLOUT, 0}};
    // The program's end does not wake poll, so it sleeps 20 ms at most before waitpid looks again.
    // Once the status is known, it only collects output already there.
    const int wait = status ? 0 : static_cast<int>(std::min<long long>(left, 20));
    const int ready = poll(fds, 2, wait);
    if (ready < 0 && errno != EINTR) break;
    if (in.Write() >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in.Write(), message.data() + written, message.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // Closing gives the program its end of input after the last byte. A write error such as
      // EPIPE also closes, leaving written short for RunSendmail to notice.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == message.size()) in.CloseWrite();
    }
    if (out.Read() >= 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
      char buffer[1024];
      const ssize_t n = read(out.Read(), buffer, sizeof buffer);
      // Output past the limit is still read but dropped, so the program never blocks on a full
      // pipe. The size is tested before appending, so said can reach 4095 + 1024 = 5119 bytes.
      if (n > 0 && said.size() < kMostSaid) said.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) out.CloseRead();
    } else if (status) {
      break;  // it has ended and has nothing more to say now
    }
    if (!status) {
      int ended = 0;
      if (waitpid(pid, &ended, WNOHANG) == pid) status = ended;
    }
  }
  // A status already collected counts even if the deadline has passed since.
  if (status) return status;
  kill(pid, SIGKILL);
  int ended = 0;
  // The killed child must still be reaped, or it would stay behind as a zombie.
  while (waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
  }
  return std::nullopt;
}

}  // namespace

SendmailResult RunSendmail(const std::filesystem::path& program, std::string_view message,
                           std::chrono::milliseconds limit) {
  if (!program.is_absolute()) return {false, "the sendmail program \"" + program.string() + "\" is no absolute path"};
  host::HostPipe in, out;
  if (!in.Open() || !out.Open()) return {false, std::string("no pipe for sendmail: ") + std::strerror(errno)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.Read(), 0);
  posix_spawn_file_actions_adddup2(&actions, out.Write(), 1);
  posix_spawn_file_actions_adddup2(&actions, out.Write(), 2);
  // Must come after the dup2 actions, which need the pipe descriptors still open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  const std::string path = program.string();
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("-i"), const_cast<char*>("-t"), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copies of the child's ends go now: while we held them, a closed input would raise no EPIPE
  // and the output would never reach its end.
  in.CloseRead();
  out.CloseWrite();
  // posix_spawn returns the error number itself, so errno is not used here.
  if (spawned != 0) return {false, "sendmail " + path + " cannot be run: " + std::strerror(spawned)};
  std::size_t written = 0;
  std::string said;
  std::optional<int> status;
  {
    PipeSignalHeld held;
    status = Converse(pid, in, out, message, Clock::now() + limit, written, said);
    in.CloseWrite();
  }
  const std::string seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  if (!status) return {false, "sendmail " + path + " did not end within " + seconds + " s"};
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return {false, HowItEnded(*status, said)};
  // Status 0 alone is not enough: the pipe must also have taken every byte.
  if (written != message.size()) return {false, "sendmail ended before it had read the whole message" + FirstLine(said)};
  return {true, ""};
}

}  // namespace cas
