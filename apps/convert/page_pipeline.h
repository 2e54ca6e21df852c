#pragma once
// Pages made on several threads at once and handed on one at a time, in
// order, with only a few made ahead of the one handed on; a page that takes
// longer than its time is cancelled.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/convert/fax_page.h"

namespace convert {

struct PageMade {
  std::optional<PicturePage> page;
  std::string error;  // when there is no page
};

// What one thread makes pages with (its own renderer state).
class PageWorker {
 public:
  virtual ~PageWorker() = default;
  virtual PageMade Make(int index) = 0;
  // From another thread while Make runs: give the page up soon.
  virtual void Cancel() = 0;
};

struct PipelineJob {
  int pages = 0;
  int threads = 1;
  std::chrono::milliseconds pageTime{0};
  // Made on each thread as it starts; nothing, with the reason, when it cannot be.
  std::function<std::unique_ptr<PageWorker>(std::string& error)> newWorker;
  // What to say of page index cancelled for its time.
  std::function<std::string(int index)> tooSlow;
};

// Every page to take, in order. Returns the first error: a page's, one
// too slow, no thread to make them on, or the taker's refusal.
std::string MakePagesInOrder(const PipelineJob& job, const PageTaker& take);

}  // namespace convert
