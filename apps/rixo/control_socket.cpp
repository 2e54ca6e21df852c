#include "apps/rixo/control_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rixo {

namespace {

constexpr int kBacklog = 8;
constexpr std::size_t kMaxConnections = 8;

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

void SendReply(int fd, HandOverReply reply, bool* delivered = nullptr) {
  const char byte = static_cast<char>(reply);
  const bool ok = send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
  if (delivered) *delivered = ok;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeHandOver(const HandOverRequest& request) {
  if (request.document.size() > kMaxHandOverText || request.destination.size() > kMaxHandOverText)
    return std::nullopt;
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(kHandOverCommand)};
  for (const std::string* text : {&request.document, &request.destination}) {
    bytes.push_back(static_cast<std::uint8_t>(text->size()));
    bytes.insert(bytes.end(), text->begin(), text->end());
  }
  return bytes;
}

DecodeResult DecodeHandOver(const std::vector<std::uint8_t>& bytes) {
  DecodeResult result;
  if (bytes.empty()) return result;
  if (bytes[0] != static_cast<std::uint8_t>(kHandOverCommand)) return {DecodeState::Malformed, {}};
  std::size_t at = 1;
  std::string* texts[] = {&result.request.document, &result.request.destination};
  for (std::string* text : texts) {
    if (at >= bytes.size()) return result;
    const std::size_t length = bytes[at++];
    if (bytes.size() - at < length) return result;
    text->assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  result.state = at == bytes.size() ? DecodeState::Complete : DecodeState::Malformed;
  return result;
}

SocketPath ControlSocketPath() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return {std::string(runtime) + "/rixo.sock", ""};
  const std::string folder = "/tmp/rixo-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {"", folder + ": " + ErrnoText()};
  if (std::string error = CheckPrivateFolder(folder); !error.empty()) return {"", error};
  return {folder + "/rixo.sock", ""};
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
  if (chmod(path.c_str(), 0600) != 0 || listen(fd, kBacklog) != 0) {
    const std::string why = ErrnoText();
    close(fd);
    unlink(path.c_str());
    return {nullptr, "control socket " + path + ": " + why};
  }
  return {std::unique_ptr<ControlServer>(new ControlServer(fd, path)), ""};
}

ControlServer::~ControlServer() {
  for (Connection& c : connections_) close(c.fd);
  close(listener_);
  unlink(path_.c_str());
}

void ControlServer::Serve(env::EnvServiceTable& services) {
  // An entry may wait for a key; a nested wait must not serve again.
  if (serving_) return;
  serving_ = true;
  AcceptPending();
  for (std::size_t i = 0; i < connections_.size();) {
    if (Advance(connections_[i], services)) {
      ++i;
    } else {
      close(connections_[i].fd);
      connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  serving_ = false;
}

void ControlServer::AcceptPending() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!SameUser(fd) || connections_.size() >= kMaxConnections) {
      close(fd);
      continue;
    }
    connections_.push_back({fd, {}, std::chrono::steady_clock::now()});
  }
}

bool ControlServer::Advance(Connection& c, env::EnvServiceTable& services) {
  std::uint8_t chunk[kMaxHandOverRequest + 1];
  for (;;) {
    const ssize_t got = recv(c.fd, chunk, sizeof chunk, 0);
    if (got > 0) {
      c.bytes.insert(c.bytes.end(), chunk, chunk + got);
      const DecodeResult decoded = DecodeHandOver(c.bytes);
      if (decoded.state == DecodeState::Incomplete) continue;
      if (decoded.state == DecodeState::Malformed) {
        SendReply(c.fd, HandOverReply::Malformed);
      } else {
        Answer(c, decoded.request, services);
      }
      return false;
    }
    if (got == 0) {  // the peer stopped before the request was whole
      SendReply(c.fd, HandOverReply::Malformed);
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (std::chrono::steady_clock::now() - c.opened <= deadline_) return true;
    SendReply(c.fd, HandOverReply::Malformed);
    return false;
  }
}

void ControlServer::Answer(Connection& c, const HandOverRequest& request, env::EnvServiceTable& services) {
  env::EntryProc entry;
  if (services.EntryPresent(kHandOverEntry)) services.GetEntry(kHandOverEntry, entry);
  if (!entry) {
    SendReply(c.fd, HandOverReply::NoEntry);
    return;
  }
  // The answer goes first: a client that gave up waiting has closed its end,
  // the reply cannot be delivered, and then the document is not handed over
  // behind its back.
  bool delivered = false;
  SendReply(c.fd, HandOverReply::Reached, &delivered);
  if (!delivered) return;
  entry(env::EntryArgs{pc::CountedString<255>(request.document), pc::CountedString<255>(request.destination)});
}

}  // namespace rixo
