#pragma once
// Independent pieces of work, such as the pages of one document, spread over
// the machine's cores.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

namespace cas {

// The cores this process may run on that the last minute's load leaves
// free, at least one: on a busy machine more threads than that only add
// their own cost to the work.
inline std::size_t IdleCores() {
  std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = static_cast<std::size_t>(CPU_COUNT(&allowed));
  double load = 0;
  if (getloadavg(&load, 1) == 1 && load > 0) cores -= std::min(cores, static_cast<std::size_t>(load + 0.5));
  return std::max<std::size_t>(cores, 1);
}

// Calls work(i) for every i below count, on up to as many threads as there
// are idle cores (never more than sixteen), and returns when all are done.
// A thread takes two pieces at the least: starting it and touching its
// memory first cost about as much as a page of a fax takes to code.
template <typename Work>
void ForEachInParallel(std::size_t count, Work work) {
  const std::size_t threads = std::min<std::size_t>({(count + 1) / 2, IdleCores(), 16});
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
