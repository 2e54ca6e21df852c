#pragma once
// The engine the driver runs by default: calls on a thread of their own, at the line's pace.
#include <memory>

#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/fax_line.h"

namespace cas {

// Runs the same calls on its own thread, each step after the line time it
// takes (scaled by the settings' time scale).
class TimedEngine : public Engine {
 public:
  explicit TimedEngine(LineMaker makeLine = nullptr,
                       std::shared_ptr<const ScanSource> scanner = nullptr);
  ~TimedEngine() override;
  void Start(LineSink& sink, const DriverSettings& settings) override;
  void Stop() override;
  void Wake() override;
  void Ring(const IncomingFax& fax) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace cas
