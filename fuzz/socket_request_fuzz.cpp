// What crosses the control socket, as any local program may send it: a
// request (the first part) as the workstation receives it, and a reply (the
// second part) as a sub-command receives it, each fed in a byte at a time.
// A complete request or reply encodes back to exactly the bytes that made it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/rixo/control_protocol.h"
#include "fuzz/fuzz_input.h"

namespace {

template <typename Decode, typename Encode>
void FeedByteByByte(const std::string& input, Decode decode, Encode encode) {
  std::vector<std::uint8_t> received;
  for (const char c : input) {
    received.push_back(static_cast<std::uint8_t>(c));
    const auto result = decode(received);
    if (result.state == rixo::DecodeState::Incomplete) continue;
    if (result.state == rixo::DecodeState::Complete && encode(result.value) != received) __builtin_trap();
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  FeedByteByByte(parts[0], rixo::DecodeRequest, [](const rixo::ControlRequest& request) {
    return rixo::EncodeRequest(request).value_or(std::vector<std::uint8_t>{});
  });
  FeedByteByByte(parts[1], rixo::DecodeReply, rixo::EncodeReply);
  return 0;
}
