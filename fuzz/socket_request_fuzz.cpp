// Requests on the control socket as any local program may send them, fed in
// as they arrive, a byte or a few at a time: a complete request encodes back
// to exactly the bytes that made it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "apps/rixo/control_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> received;
  for (std::size_t i = 0; i < size; ++i) {
    received.push_back(data[i]);
    const rixo::DecodeResult result = rixo::DecodeHandOver(received);
    if (result.state == rixo::DecodeState::Incomplete) continue;
    if (result.state == rixo::DecodeState::Complete) {
      const auto again = rixo::EncodeHandOver(result.request);
      if (!again || *again != received) __builtin_trap();
    }
    break;
  }
  return 0;
}
