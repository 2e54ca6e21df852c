#include "apps/rixo/handover_command.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "monitor/submit_document.h"

namespace rixo {

namespace {

constexpr int kExitReached = 0;
constexpr int kExitNoWorkstation = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoMonitor = 3;
constexpr int kExitFailed = 4;

// Closes the descriptor on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

bool Connect(int fd, const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool ServerIsOurs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

HandOverOutcome AwaitReply(int fd, std::chrono::milliseconds wait) {
  pollfd watch{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watch, 1, static_cast<int>(wait.count()));
  } while (ready < 0 && errno == EINTR);
  char reply = 0;
  if (ready <= 0 || recv(fd, &reply, 1, 0) != 1) return HandOverOutcome::NoAnswer;
  switch (static_cast<HandOverReply>(reply)) {
    case HandOverReply::Reached:
      return HandOverOutcome::Reached;
    case HandOverReply::NoEntry:
      return HandOverOutcome::NoEntry;
    case HandOverReply::Malformed:
      return HandOverOutcome::Refused;
  }
  return HandOverOutcome::NoAnswer;
}

}  // namespace

HandOverOutcome HandOver(const std::string& socketPath, const HandOverRequest& request,
                         std::chrono::milliseconds wait) {
  const auto bytes = EncodeHandOver(request);
  if (!bytes) return HandOverOutcome::TooLong;
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0 || !Connect(fd.Get(), socketPath)) return HandOverOutcome::NoWorkstation;
  if (!ServerIsOurs(fd.Get())) return HandOverOutcome::NotOurs;
  if (!SendAll(fd.Get(), *bytes)) return HandOverOutcome::NoAnswer;
  return AwaitReply(fd.Get(), wait);
}

int RunHandoverCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const SocketPath path = ControlSocketPath();
  if (path.path.empty()) {
    err << "rixo handover: no control socket: " << path.error << "\n";
    return kExitNoWorkstation;
  }
  return RunHandoverCommand(args, path.path, std::chrono::seconds(30), out, err);
}

int RunHandoverCommand(const std::vector<std::string>& args, const std::string& socketPath,
                       std::chrono::milliseconds wait, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: rixo handover DOCUMENT DESTINATION\n";
    return kExitUsage;
  }
  const HandOverRequest request{args[0], args[1]};
  // The monitor passes over such a name without a word; say it here.
  if (request.document.empty() || !monitor::IsPlainFileName(request.document)) {
    err << "rixo handover: DOCUMENT is the name of a file in the workstation's FAX folder, without a drive or"
           " folder: \"" << request.document << "\"\n";
    return kExitUsage;
  }
  switch (HandOver(socketPath, request, wait)) {
    case HandOverOutcome::Reached:
      out << "Handed over to TIVORA: " << request.document << " to " << request.destination << "\n";
      return kExitReached;
    case HandOverOutcome::NoEntry:
      err << "rixo handover: the workstation runs, but TIVORA is not installed; nothing was handed over\n";
      return kExitNoMonitor;
    case HandOverOutcome::NoWorkstation:
      err << "rixo handover: no fax workstation is running (nothing answers at " << socketPath << ")\n";
      return kExitNoWorkstation;
    case HandOverOutcome::Refused:
      err << "rixo handover: the workstation refused the request\n";
      return kExitFailed;
    case HandOverOutcome::NoAnswer:
      err << "rixo handover: the workstation did not answer; nothing was handed over\n";
      return kExitFailed;
    case HandOverOutcome::NotOurs:
      err << "rixo handover: " << socketPath << " belongs to another user; nothing was sent\n";
      return kExitFailed;
    case HandOverOutcome::TooLong:
      err << "rixo handover: DOCUMENT and DESTINATION may hold at most 255 bytes each\n";
      return kExitUsage;
  }
  return kExitFailed;
}

}  // namespace rixo
