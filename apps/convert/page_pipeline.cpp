/*
 * Worker threads claim page numbers in rising order, make the pages outside the lock and leave
 * each in a ring of slots. The calling thread empties the slots in page order, passes the pages to
 * the taker and, while it waits, cancels pages that are over their time. One mutex and one
 * condition variable guard the state they share. The first failure stops the whole job.
 */
#include "apps/convert/page_pipeline.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace convert {

namespace {

using Clock = std::chrono::steady_clock;

// How often the handing thread looks at the time the pages in hand take.
constexpr auto kWatchEvery = std::chrono::milliseconds(50);

class Pipeline {
 public:
  // The ring has two slots a thread: with 4 threads, at most 8 pages are claimed but not yet
  // handed on.
  Pipeline(const PipelineJob& job, int threads)
      : job_(job), window_(2 * threads), slots_(static_cast<std::size_t>(window_)), busy_(static_cast<std::size_t>(threads)) {}

  // One thread's life: a worker, then pages until there are none to make.
  void Run(std::size_t thread) {
    std::string error;
    std::unique_ptr<PageWorker> worker;
    // An exception that left a thread's function would end the process, so running out of memory
    // becomes an error message.
    try {
      worker = job_.newWorker(error);
    } catch (const std::bad_alloc&) {
      error = "ran out of memory";
    }
    std::unique_lock lock(mutex_);
    // One worker that cannot be made ends the job for all threads, not just for this one.
    if (!worker) return Stop(error.empty() ? "cannot be rendered" : error);
    busy_[thread].worker = worker.get();
    for (;;) {
      // The window also keeps two pages from sharing a slot: with 8 slots, page 8 needs slot 0 and
      // waits until page 0 has been taken out.
      changed_.wait(lock, [&] { return stopped_ || next_ >= job_.pages || next_ < handed_ + window_; });
      if (stopped_ || next_ >= job_.pages) break;
      const int index = next_++;
      busy_[thread].index = index;
      busy_[thread].since = Clock::now();
      lock.unlock();
      PageMade made;
      try {
        made = worker->Make(index);
      } catch (const std::bad_alloc&) {
        made.error = "ran out of memory";
      }
      lock.lock();
      busy_[thread].index = -1;
      Slot(index) = std::move(made);
      changed_.notify_all();
    }
    // Cleared under the lock, which is released before the worker is destroyed, so that Stop never
    // cancels a worker that is gone.
    busy_[thread].worker = nullptr;
  }

  // On the calling thread: each page in turn to the taker.
  std::string Hand(const PageTaker& take) {
    for (int index = 0; index < job_.pages; ++index) {
      std::optional<PageMade> made;
      {
        std::unique_lock lock(mutex_);
        while (!stopped_ && !Slot(index)) {
          // The timeout makes the clock be looked at even when no page is finished.
          changed_.wait_for(lock, kWatchEvery);
          CancelTooSlow();
        }
        // A page already in its slot is still handed on after a stop.
        if (!Slot(index)) return error_;
        made = std::move(Slot(index));
        Slot(index).reset();
        if (!made->page) {
          // A page cancelled for its time comes back with the worker's own error; late_ tells that
          // the time was the cause.
          Stop(late_.count(index) ? job_.tooSlow(index) : made->error);
          return error_;
        }
        // Counted before the taker has the page, so that the threads can go on while it works.
        ++handed_;
        changed_.notify_all();
      }
      if (!take(std::move(*made->page))) {
        std::lock_guard lock(mutex_);
        Stop("was not taken whole");
        return error_;
      }
    }
    return "";
  }

  // Under the lock. The pages in hand are given up.
  void Stop(const std::string& why) {
    // Later errors are often just the cancelled pages, so the first one stands.
    if (!stopped_) error_ = why;
    stopped_ = true;
    for (Busy& busy : busy_)
      if (busy.worker && busy.index >= 0) busy.worker->Cancel();
    changed_.notify_all();
  }
  void StopLocked(const std::string& why) {
    std::lock_guard lock(mutex_);
    Stop(why);
  }

 private:
  struct Busy {
    PageWorker* worker = nullptr;
    int index = -1;
    Clock::time_point since;
  };

  std::optional<PageMade>& Slot(int index) { return slots_[static_cast<std::size_t>(index % window_)]; }

  void CancelTooSlow() {
    if (job_.pageTime.count() <= 0) return;
    const auto now = Clock::now();
    for (Busy& busy : busy_)
      if (busy.worker && busy.index >= 0 && now - busy.since > job_.pageTime && !late_.count(busy.index)) {
        late_.insert(busy.index);
        busy.worker->Cancel();
      }
  }

  const PipelineJob& job_;
  const int window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<PageMade>> slots_;
  std::vector<Busy> busy_;
  std::set<int> late_;
  int next_ = 0, handed_ = 0;
  bool stopped_ = false;
  std::string error_;
};

}  // namespace

std::string MakePagesInOrder(const PipelineJob& job, const PageTaker& take) {
  if (job.pages <= 0) return "";
  const int wanted = std::max(1, std::min(job.threads, job.pages));
  Pipeline pipeline(job, wanted);
  // Declared after the pipeline, so that the threads are joined before it is destroyed.
  std::vector<std::jthread> threads;
  std::string why;
  for (int t = 0; t < wanted; ++t) {
    try {
      threads.emplace_back([&pipeline, t] { pipeline.Run(static_cast<std::size_t>(t)); });
    } catch (const std::system_error& e) {
      why = e.code().message();
      break;  // the threads there are make the pages
    }
  }
  if (threads.empty()) return "cannot be rendered: no thread could be started (" + why + ")";
  std::string error = pipeline.Hand(take);
  pipeline.StopLocked(error);
  return error;
}

}  // namespace convert
