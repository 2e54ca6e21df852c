#pragma once
// The host's control socket: how the `rixo` sub-commands reach a running
// workstation. A Unix stream socket in the user's runtime directory, one per
// drive C: folder, mode 0600, served only to peers of the same user.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/rixo/control_protocol.h"

namespace rixo {

// $XDG_RUNTIME_DIR/rixo-<id>.sock, or the same in a private folder under
// /tmp when the runtime directory is not set; <id> is taken from the real
// path of the drive C: folder, so every C: folder has a socket of its own.
// Empty, with a reason, when the fallback folder is not private to this user.
struct SocketPath {
  std::string path;
  std::string error;
};
SocketPath ControlSocketPath(const std::filesystem::path& driveC);
// The socket's file name alone, "rixo-<id>.sock".
std::string ControlSocketName(const std::filesystem::path& driveC);

// The answer to one request. The handler may send it before it returns (a
// hand-over answered before the monitor's error box waits for a key); what
// it writes after that is dropped.
class ControlAnswer {
 public:
  explicit ControlAnswer(int fd) : fd_(fd) {}
  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }
  // Sends the texts written so far with the exit code; only the first call counts.
  void Send(int exitCode);
  bool Sent() const { return sent_; }
  // The requester is still there to be answered.
  bool PeerWaiting() const;

 private:
  int fd_;
  std::ostringstream out_, err_;
  bool sent_ = false;
};

using ControlHandler = std::function<void(const ControlRequest& request, ControlAnswer& answer)>;

class ControlServer {
 public:
  struct OpenResult {
    std::unique_ptr<ControlServer> server;
    std::string error;  // one line, when server is empty
  };
  // Listens at path. A stale socket left by a crashed host is replaced; a
  // live one (another workstation) is a refusal.
  static OpenResult Open(const std::string& path);
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Never blocks: takes new connections, reads what has arrived and hands
  // each complete request to the handler, oldest first, in the caller's
  // flow of control. A handler may come back here while it waits: the
  // requests behind it are served then. Connections are limited only by
  // descriptors: when none is left, the one that has waited longest for
  // its request is dropped for the new one.
  void Serve(const ControlHandler& handler);

  // Readable when there is something to serve: for the environment's idle wait.
  std::vector<int> Descriptors() const;
  const std::string& Path() const { return path_; }
  // A connection that sends no complete request within this time is
  // dropped; an idle one costs nothing but its descriptor meanwhile.
  void SetRequestDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }

 private:
  struct Connection {
    int fd = -1;
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point opened;
    ControlRequest request;  // once complete
  };
  ControlServer(int listener, std::string path) : listener_(listener), path_(std::move(path)) {}
  void AcceptPending();
  // Closes the connection that has waited longest for its request; false
  // when none is waiting.
  bool DropOldestReading();
  void ReadPending();
  // False when the connection is finished: complete (moved to ready_) or dropped.
  bool Advance(Connection& c);

  int listener_ = -1;
  std::string path_;
  std::vector<Connection> reading_;
  std::deque<Connection> ready_;
  std::chrono::milliseconds deadline_{10000};
};

}  // namespace rixo
