#pragma once
// MuPDF's library in this process, held within a memory budget: every
// allocation it makes counts against the budget, and one past it fails as
// if memory had run out (MuPDF then empties its caches and, when that is
// not enough, gives up the page). Each thread renders on a context of its
// own, with caches of its own: contexts cloned from one share a lock that
// every allocation takes, and the threads queued for it.
#include <atomic>
#include <cstddef>

extern "C" {
struct fz_context;
}

namespace convert {

struct MupdfBudget {
  explicit MupdfBudget(std::size_t bytes) : most(bytes) {}
  const std::size_t most;
  std::atomic<std::size_t> used{0};
  std::atomic<bool> refused{false};  // an allocation was refused for the budget
};

// One thread's context, dropped at the end of its scope.
class MupdfContext {
 public:
  // Caches may take a share of the budget given; nullptr in get() when the
  // library cannot start within it.
  MupdfContext(MupdfBudget& budget, int sharing);
  ~MupdfContext();
  MupdfContext(const MupdfContext&) = delete;
  MupdfContext& operator=(const MupdfContext&) = delete;
  fz_context* get() const { return ctx_; }

 private:
  fz_context* ctx_ = nullptr;
};

}  // namespace convert
