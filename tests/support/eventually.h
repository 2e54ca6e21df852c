#pragma once
// Waiting for what another thread or process does: poll until it holds,
// with a generous deadline, since the machine may be busy with other builds.
#include <chrono>
#include <thread>

namespace support {

// False when check() never held within the limit.
template <typename Check>
bool Eventually(Check check, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace support
