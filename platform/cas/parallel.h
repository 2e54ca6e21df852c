#pragma once
// Independent pieces of work, such as the pages of one document, spread over
// the machine's cores.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace cas {

// Calls work(i) for every i below count, on up to as many threads as there
// are cores (never more than sixteen: the ten pages of a fax at once), and
// returns when all are done.
template <typename Work>
void ForEachInParallel(std::size_t count, Work work) {
  const std::size_t threads = std::min<std::size_t>({count, std::max(1u, std::thread::hardware_concurrency()), 16});
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
  run();
}

}  // namespace cas
