#include "platform/cas/t30/line_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace cas {

namespace {

// Line time the thread gives the line at a go; the caller's calls wait at
// most this long for it.
constexpr double kStep = 0.02;
// How often a caller waiting for the line looks at it.
constexpr auto kLook = std::chrono::milliseconds(5);

class ThreadedCarrier : public T30Carrier {
  // The line's thread gives way to a caller between its steps.
  std::unique_lock<std::mutex> Lock() const {
    ++callers_;
    std::unique_lock lock(mutex_);
    --callers_;
    return lock;
  }
  template <class F>
  auto With(F f) const {
    std::unique_lock lock = Lock();
    auto result = f();
    lock.unlock();
    changed_.notify_all();
    return result;
  }

 public:
  explicit ThreadedCarrier(std::unique_ptr<T30Carrier> line) : line_(std::move(line)), thread_([this] { Loop(); }) {}
  ~ThreadedCarrier() override {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Waits for the line to see something, or for the time.
  void Run(double seconds) override {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!With([&] { return !moments_.empty() || line_->Done(); }) && Clock::now() < until)
      std::this_thread::sleep_for(std::min<Clock::duration>(kLook, until - Clock::now()));
  }
  double Now() const override { return With([&] { return line_->Now(); }); }
  bool Done() const override { return With([&] { return line_->Done(); }); }
  Code Result() const override { return With([&] { return line_->Result(); }); }
  std::vector<T30Moment> TakeMoments() override { return With([&] { return std::exchange(moments_, {}); }); }
  void HangUp() override {
    With([&] {
      line_->HangUp();
      return 0;
    });
  }
  void Finish() override {
    With([&] {
      line_->Finish();
      return 0;
    });
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      changed_.wait(lock, [&] { return stop_ || (callers_ == 0 && !line_->Done()); });
      if (stop_) break;
      line_->Run(kStep);
      for (T30Moment& m : line_->TakeMoments()) moments_.push_back(std::move(m));
      changed_.notify_all();
    }
  }

  std::unique_ptr<T30Carrier> line_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::atomic<int> callers_{0};
  bool stop_ = false;
  std::vector<T30Moment> moments_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<T30Carrier> OnOwnThread(std::unique_ptr<T30Carrier> carrier) {
  return std::make_unique<ThreadedCarrier>(std::move(carrier));
}

}  // namespace cas
