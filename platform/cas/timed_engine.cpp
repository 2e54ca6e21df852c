#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/cas/call_runner.h"
#include "platform/cas/engine.h"

namespace cas {

namespace {
// Send-later tasks fall due by the machine's clock, which nothing signals:
// an idle line looks again this often.
constexpr auto kIdlePoll = std::chrono::milliseconds(250);
}  // namespace

struct TimedEngine::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  bool woken = false;
  std::shared_ptr<const SendPlanner> planner;
  std::optional<CallRunner> runner;
  std::deque<IncomingFax> early;
  std::thread thread;

  void Run();
  // Waits for the time, or less when stopped; false when stopped.
  bool Pause(std::unique_lock<std::mutex>& lock, std::chrono::duration<double> time) {
    changed.wait_for(lock, time, [&] { return stop; });
    return !stop;
  }
};

// The runner calls into the queue, which takes its own lock; this lock is
// never held meanwhile, so the driver may call Wake with its lock held.
void TimedEngine::State::Run() {
  std::unique_lock lock(mutex);
  CallRunner& line = *runner;
  while (!stop) {
    if (line.Idle()) {
      lock.unlock();
      const bool started = line.StartNext();
      lock.lock();
      if (started) continue;
      changed.wait_for(lock, kIdlePoll, [&] { return stop || woken; });
      woken = false;
      continue;
    }
    const double scale = line.Settings().timeScale;
    if (!Pause(lock, std::chrono::duration<double>(line.NextDelay() / scale))) break;
    lock.unlock();
    line.DoStep();
    lock.lock();
  }
}

TimedEngine::TimedEngine(std::shared_ptr<const SendPlanner> planner) : state_(std::make_unique<State>()) {
  state_->planner = std::move(planner);
}

TimedEngine::~TimedEngine() { Stop(); }

void TimedEngine::Start(LineSink& sink, const DriverSettings& settings) {
  Stop();
  std::lock_guard lock(state_->mutex);
  state_->stop = false;
  state_->runner.emplace(sink, settings, state_->planner);
  for (const IncomingFax& fax : state_->early) state_->runner->Ring(fax);
  state_->early.clear();
  state_->thread = std::thread([s = state_.get()] { s->Run(); });
}

void TimedEngine::Stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
  }
  state_->changed.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
  state_->runner.reset();
}

void TimedEngine::Wake() {
  {
    std::lock_guard lock(state_->mutex);
    state_->woken = true;
  }
  state_->changed.notify_all();
}

void TimedEngine::Ring(const IncomingFax& fax) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->runner) {
      state_->early.push_back(fax);
      return;
    }
    state_->runner->Ring(fax);
    state_->woken = true;
  }
  state_->changed.notify_all();
}

}  // namespace cas
