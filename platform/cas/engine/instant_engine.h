#pragma once
// The engine of tests: a call moves on only when the test says so.
#include <memory>

#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/fax_line.h"

namespace cas {

// Runs only when told: each Step does one thing on the line (starts a job,
// dials, connects, sends one page, finishes). For tests.
class InstantEngine : public Engine {
 public:
  explicit InstantEngine(LineMaker makeLine = nullptr,
                         std::shared_ptr<const ScanSource> scanner = nullptr);
  ~InstantEngine() override;
  void Start(LineSink& sink, const DriverSettings& settings) override;
  void Stop() override;
  void Wake() override;
  void Ring(const IncomingFax& fax) override;

  // False when there was nothing to do.
  bool Step();
  // Steps until nothing is left to do now; the number of steps taken.
  int RunUntilIdle(int limit = 100000);
  bool Busy() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace cas
