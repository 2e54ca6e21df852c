#pragma once
// Independent pieces of work, such as the pages of one document, spread over
// the machine's cores.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace cas {

// The cores this process may run on that the last minute's load leaves
// free, at least one: on a busy machine more threads than that only add
// their own cost to the work.
std::size_t IdleCores();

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

// Makes make(i) for every i below count on the idle cores, as above, and
// hands each to take(i, made) on the calling thread in the order of i, as
// soon as it and those before it are made. At most a few pieces a thread
// wait to be taken, so the memory held does not grow with count. Once take
// returns false nothing more is taken, and what is not made yet is not made.
template <typename Make, typename Take>
bool ForEachInOrder(std::size_t count, Make make, Take take) {
  using Made = decltype(make(std::size_t{}));
  const std::size_t threads = std::min<std::size_t>({(count + 1) / 2, IdleCores(), 16});
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i)
      if (!take(i, make(i))) return false;
    return true;
  }
  const std::size_t window = threads * 2;
  std::vector<std::optional<Made>> ready(window);
  std::mutex lock;
  std::condition_variable space, arrived;  // a piece may be made; the one to take is made
  std::size_t next = 0, taken = 0;
  bool stop = false;
  auto run = [&] {
    std::unique_lock hold(lock);
    for (;;) {
      space.wait(hold, [&] { return stop || next >= count || next < taken + window; });
      if (stop || next >= count) return;
      const std::size_t i = next++;
      hold.unlock();
      Made made = make(i);
      hold.lock();
      ready[i % window].emplace(std::move(made));
      if (i == taken) arrived.notify_one();
    }
  };
  std::vector<std::jthread> helpers;
  for (std::size_t t = 0; t < threads; ++t) helpers.emplace_back(run);
  bool ok = true;
  for (std::unique_lock hold(lock); taken < count && ok;) {
    arrived.wait(hold, [&] { return ready[taken % window].has_value(); });
    Made made = std::move(*ready[taken % window]);
    ready[taken % window].reset();
    hold.unlock();
    ok = take(taken, std::move(made));
    hold.lock();
    ++taken;
    space.notify_one();
  }
  {
    std::lock_guard hold(lock);
    stop = true;
  }
  space.notify_all();
  return ok;
}

}  // namespace cas
