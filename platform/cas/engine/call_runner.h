#pragma once
// The line's turn of calls: a fax ringing in, then a task that is due, each
// run live on the line or by the simulated exchange's script, one at a
// time. The engines differ only in when they take the next step.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/cas/engine/call_scripts.h"
#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/fax_line.h"
#include "platform/cas/engine/live_call.h"
#include "platform/cas/scan/sane_scanner.h"
#include "platform/cas/scan/scan_source.h"
#include "platform/cas/settings/settings.h"

namespace cas {

class CallRunner {
 public:
  // Without a line maker every call goes by the script; without a scanner
  // scans go to SANE.
  CallRunner(LineSink& sink, DriverSettings settings, const LineMaker& makeLine = nullptr,
             std::shared_ptr<const ScanSource> scanner = nullptr);

  // Safe from any thread.
  void Ring(const IncomingFax& fax);
  // Something changed in the queue: a line that serves it looks now.
  // Safe from any thread.
  void Wake();
  // Rings the settings' calls-in whose minute the clock has reached.
  void RingScheduledCalls();
  bool Ringing() const;

  bool Idle() const { return script_.empty() && !live_; }
  // A live call on the line: the engine gives it line time instead of
  // taking steps.
  bool Live() const { return live_ != nullptr; }
  bool LiveInRealTime() const { return live_ && live_->RealTime(); }
  void AdvanceLive(double lineSeconds);
  // The line time the live call has run, which may be ahead of what it was
  // given: it runs whole blocks of audio.
  double LiveLineSeconds() const;
  void ReportLive();
  // Starts the next call: a ringing fax first (the simulated station's,
  // then the watched line's), then a task that is due, unless the watched
  // line is ringing. False when there is none.
  bool StartNext();
  double NextDelay() const { return script_.empty() ? 0 : script_.front().lineSeconds; }
  void DoStep();
  // While a call is connected, what the event has reached so far into the
  // next step: the connect time goes on, and a page going out counts its
  // bytes in proportion to the line time it has had.
  bool Connected() const;
  void ReportPartway(double lineSecondsIntoStep);
  const DriverSettings& Settings() const { return settings_; }

 private:
  void StartSend(const Job& job);
  void Drop();
  void Reported(std::uint16_t target, const Progress& progress);

  LineSink& sink_;
  DriverSettings settings_;
  std::unique_ptr<FaxLine> line_;
  std::shared_ptr<const ScanSource> scanner_;
  std::unique_ptr<RingWatch> watch_;
  // A line with a queue of its own serves the queue itself; it goes before
  // the line it belongs to.
  std::unique_ptr<LineService> service_;
  std::optional<Job> scanJob_;  // the scan on the line, until its page is taken
  CallScript script_;
  std::unique_ptr<LiveCall> live_;
  std::uint16_t job_ = 0;
  std::uint16_t received_ = 0;
  std::uint16_t lastTarget_ = 0;  // the event of the last report
  Progress last_;                 // what it reported
  std::int64_t lastMinute_ = -1;  // of the clock, when the calls-in were last looked at
  mutable std::mutex ringMutex_;
  std::deque<IncomingFax> ringing_;
};

}  // namespace cas
