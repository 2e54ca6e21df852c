#include "platform/cas/engine/timed_engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/cas/engine/call_runner.h"

namespace cas {

namespace {
// Send-later tasks fall due by the machine's clock, which nothing signals:
// an idle line looks again this often.
constexpr auto kIdlePoll = std::chrono::milliseconds(250);
// While connected the event's connect time and bytes move on about every
// line second, but never more often than this in real time, so that a fast
// time scale does not write the control file without pause.
constexpr double kShortestTick = 0.2;
// A live call is given line time in slices of at most this much real time,
// so that a stop or an abort is seen between them.
constexpr double kSlice = 0.05;
// Line time a slice may run when the machine cannot keep up with the scale.
constexpr double kMostLinePerSlice = 2.0;
using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

struct TimedEngine::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  bool woken = false;
  LineMaker makeLine;
  std::shared_ptr<const ScanSource> scanner;
  std::optional<CallRunner> runner;
  std::deque<IncomingFax> early;
  std::thread thread;

  void Run();
  // Waits out the line time of the next step, telling the queue how far the
  // call has got meanwhile; false when stopped.
  bool PlayStep(std::unique_lock<std::mutex>& lock, CallRunner& line);
  // Runs a live call at the time scale until it ends; false when stopped.
  bool PlayLive(std::unique_lock<std::mutex>& lock, CallRunner& line);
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
    if (!(line.Live() ? PlayLive(lock, line) : PlayStep(lock, line))) break;
  }
}

bool TimedEngine::State::PlayLive(std::unique_lock<std::mutex>& lock, CallRunner& line) {
  const double scale = line.LiveInRealTime() ? 1.0 : line.Settings().timeScale;
  const double tick = std::max(kShortestTick, 1.0 / scale);  // real seconds between reports
  const Clock::time_point start = Clock::now();
  Clock::time_point reported = start;
  double lineTime = 0;  // given to the call so far
  while (line.Live()) {
    if (stop) return false;
    const double due = Since(start) * scale;
    if (lineTime >= due) {
      const double wait = std::min((lineTime - due) / scale, kSlice);
      changed.wait_for(lock, std::chrono::duration<double>(wait), [&] { return stop || woken; });
    }
    // An abort wakes the engine: the call hears of it at once.
    const bool report = woken || Since(reported) >= tick;
    woken = false;
    const double slice = std::clamp(Since(start) * scale - lineTime, 0.0, std::min(kMostLinePerSlice, kSlice * scale));
    lock.unlock();
    if (report) line.ReportLive();
    if (slice > 0) line.AdvanceLive(slice);
    lock.lock();
    if (report) reported = Clock::now();
    // A call that ran ahead of its slice has had that line time: the line
    // waits for the clock to catch up instead of running on.
    lineTime = std::max(lineTime + slice, line.LiveLineSeconds());
  }
  return true;
}

bool TimedEngine::State::PlayStep(std::unique_lock<std::mutex>& lock, CallRunner& line) {
  const double scale = line.Settings().timeScale;
  const double delay = line.NextDelay();
  const double tick = std::max(1.0, kShortestTick * scale);
  for (double done = 0; done < delay;) {
    const double part = line.Connected() ? std::min(tick, delay - done) : delay - done;
    if (!Pause(lock, std::chrono::duration<double>(part / scale))) return false;
    done += part;
    if (done >= delay) break;
    lock.unlock();
    line.ReportPartway(done);
    lock.lock();
    if (line.Idle()) return true;  // aborted meanwhile
  }
  lock.unlock();
  line.DoStep();
  lock.lock();
  return true;
}

TimedEngine::TimedEngine(LineMaker makeLine, std::shared_ptr<const ScanSource> scanner)
    : state_(std::make_unique<State>()) {
  state_->makeLine = std::move(makeLine);
  state_->scanner = std::move(scanner);
}

TimedEngine::~TimedEngine() { Stop(); }

void TimedEngine::Start(LineSink& sink, const DriverSettings& settings) {
  Stop();
  std::lock_guard lock(state_->mutex);
  state_->stop = false;
  state_->runner.emplace(sink, settings, state_->makeLine, state_->scanner);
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
    if (state_->runner) state_->runner->Wake();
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
