#pragma once
// The host's control socket: how a program outside the workstation hands a
// document to the resident monitor. A Unix stream socket in the user's
// runtime directory, mode 0600, served only to peers of the same user.
//
// Wire format, one request per connection:
//   request  'H', length byte, document bytes, length byte, destination bytes
//   reply    one byte, a HandOverReply
// The length bytes make each text at most 255 bytes by construction; a
// request with any other shape, or with bytes after it, is refused.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env/env.h"

namespace rixo {

inline constexpr char kHandOverCommand = 'H';
inline constexpr std::size_t kMaxHandOverText = 255;
inline constexpr std::size_t kMaxHandOverRequest = 1 + 2 * (1 + kMaxHandOverText);
// The named entry a hand-over calls.
inline constexpr std::string_view kHandOverEntry = "TIVORA";

enum class HandOverReply : std::uint8_t {
  Reached = 'R',    // the entry was present and is called with the two texts
  NoEntry = 'N',    // the workstation runs, but nobody registered the entry
  Malformed = 'E',  // the request had the wrong shape
};

struct HandOverRequest {
  std::string document;
  std::string destination;
};

// Empty when a text is longer than 255 bytes.
std::optional<std::vector<std::uint8_t>> EncodeHandOver(const HandOverRequest& request);

enum class DecodeState { Incomplete, Complete, Malformed };
struct DecodeResult {
  DecodeState state = DecodeState::Incomplete;
  HandOverRequest request;  // filled when Complete
};
// Looks at the bytes received so far.
DecodeResult DecodeHandOver(const std::vector<std::uint8_t>& bytes);

// $XDG_RUNTIME_DIR/rixo.sock, or rixo.sock in a private folder under /tmp
// when the runtime directory is not set. Empty, with a reason, when the
// fallback folder exists but is not private to this user.
struct SocketPath {
  std::string path;
  std::string error;
};
SocketPath ControlSocketPath();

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

  // Never blocks: takes new connections, reads what has arrived and answers
  // each complete request, calling the entry in the caller's flow of
  // control. Run it from the environment's outside-call hook, while a
  // program waits for a key and task switching is not locked.
  void Serve(env::EnvServiceTable& services);

  // For the environment's idle wait: readable when a client connects.
  int Fd() const { return listener_; }
  const std::string& Path() const { return path_; }
  // A connection that sends no complete request within this time is dropped.
  void SetRequestDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }

 private:
  struct Connection {
    int fd = -1;
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point opened;
  };
  ControlServer(int listener, std::string path) : listener_(listener), path_(std::move(path)) {}
  void AcceptPending();
  // False when the connection is finished and must be closed.
  bool Advance(Connection& c, env::EnvServiceTable& services);
  void Answer(Connection& c, const HandOverRequest& request, env::EnvServiceTable& services);

  int listener_ = -1;
  std::string path_;
  std::vector<Connection> connections_;
  std::chrono::milliseconds deadline_{10000};
  bool serving_ = false;
};

}  // namespace rixo
