#pragma once
// What travels over the control socket, one exchange per connection:
//   request  'R', count (LE16), then count words, each a length (LE16) and
//            its bytes: the sub-command's name and its arguments
//   reply    the exit code (1 byte), the standard output text and the
//            error text, each a length (LE32) and its bytes
// A request with any other shape, or with bytes after it, is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rixo {

inline constexpr std::uint8_t kRequestMagic = 'R';
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;
inline constexpr std::size_t kMaxReplyText = 16 * 1024 * 1024;

struct ControlRequest {
  std::vector<std::string> words;  // the sub-command, then its arguments
};

struct ControlReply {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// Empty when the request would be longer than kMaxRequestBytes.
std::optional<std::vector<std::uint8_t>> EncodeRequest(const ControlRequest& request);
std::vector<std::uint8_t> EncodeReply(const ControlReply& reply);

enum class DecodeState { Incomplete, Complete, Malformed };
template <typename T>
struct Decoded {
  DecodeState state = DecodeState::Incomplete;
  T value;  // filled when Complete
};
// Each looks at the bytes received so far.
Decoded<ControlRequest> DecodeRequest(const std::vector<std::uint8_t>& bytes);
Decoded<ControlReply> DecodeReply(const std::vector<std::uint8_t>& bytes);

}  // namespace rixo
