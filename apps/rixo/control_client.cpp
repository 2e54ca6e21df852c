/*
 * Carries one request to a running workstation over a Unix stream socket and brings back its
 * reply. Ask encodes the request, connects, checks who is at the other end, sends, then collects
 * bytes until they decode as a whole reply. One end time, fixed at the start, is shared by the
 * connection retries and the wait for the reply.
 */
#include "apps/rixo/control_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/host/descriptor.h"

namespace rixo {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as wait forever. Fractions are cut off, so
// 0.9 ms left counts as 0.
int MillisecondsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A workstation whose backlog is full refuses for a moment (EAGAIN): that
// is tried again until the deadline; no socket at all is no workstation.
ExchangeState Connect(int fd, const std::string& path, Clock::time_point end) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed address must keep one byte after the path as its terminator: with Linux's 108-byte
  // sun_path, 107 characters fit and 108 are refused.
  if (path.empty() || path.size() >= sizeof address.sun_path) return ExchangeState::NoWorkstation;
  std::memcpy(address.sun_path, path.data(), path.size());
  for (;;) {
    // Answered means only "connected" here; Ask goes on with that state and returns any other to
    // its caller.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return ExchangeState::Answered;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return ExchangeState::NoWorkstation;
    if (MillisecondsLeft(end) == 0) return ExchangeState::NoAnswer;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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

Exchange AwaitReply(int fd, Clock::time_point end) {
  std::vector<std::uint8_t> bytes;
  for (;;) {
    pollfd watch{fd, POLLIN, 0};
    const int ready = poll(&watch, 1, MillisecondsLeft(end));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout (0) and a failed poll both end as NoAnswer, the default state of an empty
    // Exchange.
    if (ready <= 0) return {};
    std::uint8_t chunk[65536];
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    bytes.insert(bytes.end(), chunk, chunk + got);
    // A stream may split a reply anywhere, so each round decodes everything gathered so far, not
    // just the new chunk.
    Decoded<ControlReply> decoded = DecodeReply(bytes);
    if (decoded.state == DecodeState::Malformed) return {};
    if (decoded.state == DecodeState::Complete) return {ExchangeState::Answered, std::move(decoded.value)};
  }
}

}  // namespace

Exchange Ask(const std::string& socketPath, const ControlRequest& request, std::chrono::milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  const auto bytes = EncodeRequest(request);
  if (!bytes) return {ExchangeState::TooLong, {}};
  host::Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0) return {ExchangeState::NoWorkstation, {}};
  if (const ExchangeState connected = Connect(fd.Get(), socketPath, end); connected != ExchangeState::Answered)
    return {connected, {}};
  if (!ServerIsOurs(fd.Get())) return {ExchangeState::NotOurs, {}};
  // The request is small; the socket's buffer takes it at once.
  const int flags = fcntl(fd.Get(), F_GETFL);
  // SendAll takes EAGAIN for a failure, so the socket must block from here on; AwaitReply polls
  // before each recv instead.
  fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  if (!SendAll(fd.Get(), *bytes)) return {};
  return AwaitReply(fd.Get(), end);
}

}  // namespace rixo
