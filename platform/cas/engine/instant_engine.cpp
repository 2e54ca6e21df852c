/*
 * Drives a CallRunner by hand, with no thread and no waiting. One Step starts the next job, runs a
 * live call on to its next event, or does one step of a call that is not live. Faxes that ring
 * before Start wait in early and are handed over in order once the runner exists. Stop drops the
 * runner, after which Step finds nothing to do.
 */
#include "platform/cas/engine/instant_engine.h"

#include <optional>

#include "platform/cas/engine/call_runner.h"

namespace cas {

namespace {
// An upper bound rather than a wait: the call returns sooner when the far end does something.
constexpr double kLongestStep = 3600;  // line seconds
}  // namespace

struct InstantEngine::State {
  LineMaker makeLine;
  std::shared_ptr<const ScanSource> scanner;
  std::optional<CallRunner> runner;
  std::deque<IncomingFax> early;  // rung before Start
};

InstantEngine::InstantEngine(LineMaker makeLine, std::shared_ptr<const ScanSource> scanner)
    : state_(std::make_unique<State>()) {
  state_->makeLine = std::move(makeLine);
  state_->scanner = std::move(scanner);
}
InstantEngine::~InstantEngine() = default;

void InstantEngine::Start(LineSink& sink, const DriverSettings& settings) {
  state_->runner.emplace(sink, settings, state_->makeLine, state_->scanner);
  for (const IncomingFax& fax : state_->early) state_->runner->Ring(fax);
  state_->early.clear();
}

void InstantEngine::Stop() { state_->runner.reset(); }

void InstantEngine::Wake() {
  if (state_->runner) state_->runner->Wake();
}

void InstantEngine::Ring(const IncomingFax& fax) {
  if (state_->runner)
    state_->runner->Ring(fax);
  else
    state_->early.push_back(fax);
}

bool InstantEngine::Step() {
  if (!state_->runner) return false;
  CallRunner& runner = *state_->runner;
  if (runner.Idle()) return runner.StartNext();
  if (runner.Live()) {
    // A live call runs on to the next thing the queue hears of.
    runner.ReportLive();
    runner.AdvanceLive(kLongestStep);
    return true;
  }
  runner.DoStep();
  return true;
}

int InstantEngine::RunUntilIdle(int limit) {
  int steps = 0;
  while (steps < limit && Step()) ++steps;
  // A result equal to limit can mean that work is left; a smaller one means the last Step found
  // none.
  return steps;
}

bool InstantEngine::Busy() const { return state_->runner && !state_->runner->Idle(); }

}  // namespace cas
