#include "apps/rixo/control_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rixo {

namespace {

constexpr int kMalformedExit = 2;

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

std::string ErrnoText() { return std::strerror(errno); }

// A folder is private when it is a real directory of ours that nobody else
// may enter; only then may our socket live in it.
std::string CheckPrivateFolder(const std::string& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return folder + ": " + ErrnoText();
  if (!S_ISDIR(info.st_mode)) return folder + " is not a directory";
  if (info.st_uid != geteuid()) return folder + " belongs to another user";
  if ((info.st_mode & 077) != 0) return folder + " is open to other users";
  return "";
}

// A socket file we may replace: a socket of ours that nobody answers on.
bool IsStaleSocket(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != geteuid()) return false;
  sockaddr_un address{};
  FillAddress(path, address);
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool refused = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       errno == ECONNREFUSED;
  close(probe);
  return refused;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == geteuid();
}

// 64-bit FNV-1a: a short, stable name for a folder's path.
std::string PathId(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char id[17];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
  return id;
}

// Blocking writes of a whole reply, so that a long listing is not cut off;
// a requester that stopped reading fails it.
void SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR)) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, 1000) <= 0) return;
      continue;
    }
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void Refuse(int fd, const std::string& why) {
  SendAll(fd, EncodeReply({kMalformedExit, "", "rixo: the workstation refused the request: " + why + "\n"}));
}

}  // namespace

std::string ControlSocketName(const std::filesystem::path& driveC) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(driveC, ec), ec);
  if (ec) real = driveC;
  return "rixo-" + PathId(real.string()) + ".sock";
}

SocketPath ControlSocketPath(const std::filesystem::path& driveC) {
  const std::string name = "/" + ControlSocketName(driveC);
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return {runtime + name, ""};
  const std::string folder = "/tmp/rixo-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {"", folder + ": " + ErrnoText()};
  if (std::string error = CheckPrivateFolder(folder); !error.empty()) return {"", error};
  return {folder + name, ""};
}

void ControlAnswer::Send(int exitCode) {
  if (sent_) return;
  sent_ = true;
  SendAll(fd_, EncodeReply({exitCode, out_.str(), err_.str()}));
}

bool ControlAnswer::PeerWaiting() const {
  pollfd watch{fd_, POLLIN, 0};
  if (poll(&watch, 1, 0) < 0) return false;
  if (watch.revents & (POLLHUP | POLLERR)) return false;
  char byte = 0;
  // A requester that gave up has closed its end: end of file.
  return !(watch.revents & POLLIN) || recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

ControlServer::OpenResult ControlServer::Open(const std::string& path) {
  sockaddr_un address{};
  if (!FillAddress(path, address)) return {nullptr, "control socket path too long: " + path};
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return {nullptr, "control socket: " + ErrnoText()};
  auto bindIt = [&] { return bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0; };
  bool bound = bindIt();
  if (!bound && errno == EADDRINUSE && IsStaleSocket(path)) {
    unlink(path.c_str());
    bound = bindIt();
  }
  if (!bound) {
    const std::string why = errno == EADDRINUSE ? "another workstation is running" : ErrnoText();
    close(fd);
    return {nullptr, "control socket " + path + ": " + why};
  }
  // The folder is private already; the mode keeps the socket so if it is not.
  if (chmod(path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0) {
    const std::string why = ErrnoText();
    close(fd);
    unlink(path.c_str());
    return {nullptr, "control socket " + path + ": " + why};
  }
  return {std::unique_ptr<ControlServer>(new ControlServer(fd, path)), ""};
}

ControlServer::~ControlServer() {
  for (Connection& c : reading_) close(c.fd);
  for (Connection& c : ready_) close(c.fd);
  close(listener_);
  unlink(path_.c_str());
}

std::vector<int> ControlServer::Descriptors() const {
  std::vector<int> fds{listener_};
  for (const Connection& c : reading_) fds.push_back(c.fd);
  return fds;
}

void ControlServer::Serve(const ControlHandler& handler) {
  AcceptPending();
  ReadPending();
  while (!ready_.empty()) {
    Connection c = std::move(ready_.front());
    ready_.pop_front();
    ControlAnswer answer(c.fd);
    // Nothing is done for a requester that gave up waiting.
    if (answer.PeerWaiting()) handler(c.request, answer);
    answer.Send(kMalformedExit);
    close(c.fd);
    // Requests that came in meanwhile wait no longer than they must.
    AcceptPending();
    ReadPending();
  }
}

void ControlServer::AcceptPending() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0 && errno == EINTR) continue;
    // Out of descriptors: the longest-waiting silent caller makes room.
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && DropOldestReading()) continue;
    if (fd < 0) return;
    if (!SameUser(fd)) {
      close(fd);
      continue;
    }
    reading_.push_back({fd, {}, std::chrono::steady_clock::now(), {}});
  }
}

bool ControlServer::DropOldestReading() {
  if (reading_.empty()) return false;
  const auto oldest = std::min_element(reading_.begin(), reading_.end(),
                                       [](const Connection& a, const Connection& b) { return a.opened < b.opened; });
  Refuse(oldest->fd, "incomplete");
  close(oldest->fd);
  reading_.erase(oldest);
  return true;
}

void ControlServer::ReadPending() {
  for (std::size_t i = 0; i < reading_.size();) {
    if (Advance(reading_[i])) {
      ++i;
      continue;
    }
    reading_.erase(reading_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool ControlServer::Advance(Connection& c) {
  std::uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = recv(c.fd, chunk, sizeof chunk, 0);
    if (got > 0) {
      c.bytes.insert(c.bytes.end(), chunk, chunk + got);
      Decoded<ControlRequest> decoded = DecodeRequest(c.bytes);
      if (decoded.state == DecodeState::Incomplete) continue;
      if (decoded.state == DecodeState::Malformed) {
        Refuse(c.fd, "malformed");
        close(c.fd);
        return false;
      }
      c.request = std::move(decoded.value);
      // Bytes after a whole request make it malformed; one more read tells.
      const ssize_t extra = recv(c.fd, chunk, 1, MSG_PEEK);
      if (extra > 0) {
        Refuse(c.fd, "malformed");
        close(c.fd);
        return false;
      }
      ready_.push_back(std::move(c));
      return false;
    }
    if (got < 0 && errno == EINTR) continue;
    const bool waiting = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (waiting && std::chrono::steady_clock::now() - c.opened <= deadline_) return true;
    // Closed before the request was whole, failed, or silent for too long.
    if (got == 0 || waiting) Refuse(c.fd, "incomplete");
    close(c.fd);
    return false;
  }
}

}  // namespace rixo
