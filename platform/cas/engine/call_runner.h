#pragma once
// The simulated line: each call (a send, a scan, a fax ringing in) becomes a
// script of steps with the line time each takes, and the runner applies the
// steps to the queue one at a time. The engines differ only in when they
// take the next step.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/live_call.h"
#include "platform/cas/scan/scan_source.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/scan/sane_scanner.h"

namespace cas {

inline constexpr Code kReceivedDataLost = -4;

struct LineStep {
  enum class Action { kReport, kBeginReceive, kStorePage, kFinish, kScan };
  Action action = Action::kReport;
  double lineSeconds = 0;        // on the line before the step happens
  bool onReceived = false;       // the received event rather than the task
  Progress progress;             // kReport
  Code status = kCompleted;      // kFinish
  std::vector<std::uint8_t> pcx; // kStorePage
  std::string remoteIdent;       // kBeginReceive
  std::string destinationName;   // kBeginReceive
  Caller caller;                 // kBeginReceive
};

using CallScript = std::deque<LineStep>;

CallScript SendScript(const Job& job, const DriverSettings& settings);

// A line that calls ring in on by themselves (a modem set to answer): the
// runner looks at it whenever the line is idle.
class LineWatch {
 public:
  virtual ~LineWatch() = default;
  // Looks without waiting: a call that has rung often enough, now being
  // answered, to be received; else nothing.
  virtual std::unique_ptr<LiveCall> Answer() = 0;
  // A call is ringing that will be answered: sends wait for it.
  virtual bool Ringing() const = 0;
  // A send takes the line: the watch lets go of it until its next look.
  virtual void Release() = 0;
};

class SendPlanner {
 public:
  virtual ~SendPlanner() = default;
  virtual CallScript Plan(const Job& job, const DriverSettings& settings,
                          const std::filesystem::path& lineFolder) const = 0;
  // A line that can be missing says so at boot: one line, or empty.
  virtual std::string CheckLine(const DriverSettings&) const { return ""; }
  // A line that runs its calls live gives the call here; nothing when the
  // task goes by the script of Plan.
  virtual std::unique_ptr<LiveCall> Call(const Job&, const DriverSettings&, LineSink&) const { return nullptr; }
  // The same for a fax that rings in; nothing for the script of IncomingScript.
  virtual std::unique_ptr<LiveCall> Answer(const IncomingFax&, const DriverSettings&, LineSink&) const {
    return nullptr;
  }
  // The watch of a line that hears calls by itself; nothing for one that
  // does not.
  virtual std::unique_ptr<LineWatch> Watch(const DriverSettings&, LineSink&) const { return nullptr; }
};

// Dialling, connecting and page times made up from the settings' stations.
class SimulatedSend : public SendPlanner {
 public:
  CallScript Plan(const Job& job, const DriverSettings& settings, const std::filesystem::path&) const override {
    return SendScript(job, settings);
  }
};
// A scan reports it is under way and then takes the page from the feeder
// (kScan); the steps that deliver the page follow from what it gave.
CallScript ScanScript(const Job& job, const DriverSettings& settings);
CallScript ScanDelivery(const Job& job, const DriverSettings& settings, const ScanResult& scanned);
CallScript IncomingScript(const IncomingFax& fax, const DriverSettings& settings);

class CallRunner {
 public:
  // Without a planner sends go over the simulated line; without a scanner
  // scans go to SANE.
  CallRunner(LineSink& sink, DriverSettings settings, std::shared_ptr<const SendPlanner> planner = nullptr,
             std::shared_ptr<const ScanSource> scanner = nullptr)
      : sink_(sink), settings_(std::move(settings)),
        planner_(planner ? std::move(planner) : std::make_shared<SimulatedSend>()),
        scanner_(scanner ? std::move(scanner) : MakeSaneScanner()), watch_(planner_->Watch(settings_, sink_)) {}

  // Safe from any thread.
  void Ring(const IncomingFax& fax);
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
  void Drop();
  void Reported(std::uint16_t target, const Progress& progress);

  LineSink& sink_;
  DriverSettings settings_;
  std::shared_ptr<const SendPlanner> planner_;
  std::shared_ptr<const ScanSource> scanner_;
  std::unique_ptr<LineWatch> watch_;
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
