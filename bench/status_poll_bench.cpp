// What the resident monitor's status poll and the environment's screen cost
// on an idle workstation: TIVORA installed over the real CAS driver with no
// event, the poll run as the keyboard module runs it while a program waits.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>  // the monitor's test workstation asserts as it goes

#include "tests/support/tivora_pc.h"

namespace {

using support::CasChoice;
using support::TivoraPc;

// TIVORA installed with nothing behind its poll in the chain, so that only
// the poll itself is timed.
struct IdleStation {
  IdleStation() {
    bench.ws->Environment().Keyboard().SetBackgroundProc([] {});
    bench.Install();
    bench.ws->Environment().Windows().EnterWindowScreen();
    bench.ws->Environment().Keyboard().GetBackgroundProc(poll);
    bench.ws->Environment().Present();
  }
  TivoraPc bench{CasChoice::kReal};
  env::BackgroundProc poll;
};

// One run of PollStatus: the data context switched, both CAS calls, the
// two window writes.
void BM_StatusPollIdle(benchmark::State& state) {
  IdleStation station;
  for (auto _ : state) station.poll();
}
BENCHMARK(BM_StatusPollIdle);

// The screen handed to the front end after a poll that changed nothing, as
// the keyboard module does on every turn of its wait.
void BM_PresentIdle(benchmark::State& state) {
  IdleStation station;
  env::Environment& environment = station.bench.ws->Environment();
  for (auto _ : state) {
    station.poll();
    environment.Present();
  }
}
BENCHMARK(BM_PresentIdle);

}  // namespace

BENCHMARK_MAIN();
