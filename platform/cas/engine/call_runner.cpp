/*
 * Runs one call at a time: StartNext, called when idle, leaves either a live call or a script,
 * which AdvanceLive or DoStep then carries to its end. A false answer from the sink means the
 * event cannot go on, and the runner drops the call. The handles job_, received_ and lastTarget_
 * are 0 while there is no such event. ringMutex_ covers ringing_ alone, so the rest of the call
 * state needs a single thread.
 */
#include "platform/cas/engine/call_runner.h"

#include <algorithm>
#include <cctype>

#include "platform/cas/engine/receive_call.h"
#include "platform/cas/engine/send_call.h"
#include "platform/text/upper_case.h"

namespace cas {

// Members initialise in declaration order: settings_ comes before line_, which reads it because
// the parameter has been moved from by then, and watch_ and service_ come after the line they are
// made from.
CallRunner::CallRunner(LineSink& sink, DriverSettings settings, const LineMaker& makeLine,
                       std::shared_ptr<const ScanSource> scanner)
    : sink_(sink), settings_(std::move(settings)), line_(makeLine ? makeLine(settings_).line : nullptr),
      scanner_(scanner ? std::move(scanner) : MakeSaneScanner()),
      watch_(line_ ? line_->Watch(sink_.LineFolder()) : nullptr), service_(line_ ? line_->Serve(sink_) : nullptr) {}

void CallRunner::Wake() {
  if (service_) service_->Wake();
}

void CallRunner::Ring(const IncomingFax& fax) {
  std::lock_guard lock(ringMutex_);
  ringing_.push_back(fax);
}

bool CallRunner::Ringing() const {
  std::lock_guard lock(ringMutex_);
  return !ringing_.empty();
}

void CallRunner::RingScheduledCalls() {
  const std::optional<pc::DateTime> now = sink_.ClockTime();
  if (settings_.callsIn.empty() || !now) return;
  const std::int64_t minute = pc::Clock::ToEpoch(*now) / 60;
  // Every StartNext comes through here, so a minute already looked at is skipped, or its calls
  // would ring again.
  if (minute == lastMinute_) return;
  lastMinute_ = minute;
  for (const ScheduledCall& call : settings_.callsIn) {
    // A call set for 8:30 has minuteOfDay 510, which is 8 * 60 + 30.
    if (call.minuteOfDay != now->hour * 60 + now->minute) continue;
    IncomingFax fax;
    fax.remoteIdent = call.ident;
    const std::string extension = text::UpperCase(call.document.extension().string());
    fax.files.push_back({call.document, static_cast<std::uint8_t>(extension == ".PCX" ? 1 : 0)});
    Ring(fax);
  }
}

bool CallRunner::StartNext() {
  RingScheduledCalls();
  job_ = received_ = lastTarget_ = 0;
  scanJob_.reset();
  std::optional<IncomingFax> fax;
  {
    // Held only for the pop, so Ring on another thread does not wait while the call is set up.
    std::lock_guard lock(ringMutex_);
    if (!ringing_.empty()) {
      fax = ringing_.front();
      ringing_.pop_front();
    }
  }
  if (fax) {
    if (line_) live_ = StartAnswer(*line_, sink_, *fax, settings_);
    if (!live_) script_ = IncomingScript(*fax, settings_);
    return true;
  }
  if (watch_) {
    IncomingCall answered = watch_->Answer();
    if (answered.call) {
      IncomingFax fax;
      fax.remoteIdent = "";
      fax.remoteNumber = answered.callerNumber;
      live_ = ReceiveOnLine(sink_, fax, std::move(answered.call));
      return true;
    }
    // Ringing but not answered yet: no task may take the line meanwhile.
    if (watch_->Ringing()) return false;
  }
  const std::optional<Job> job = sink_.TakeDueJob(service_ ? TaskChoice::kLocal : TaskChoice::kAll);
  if (!job) return false;
  // A send may need the line the watch is on; a scan does not.
  if (watch_ && job->kind != kKindScan) watch_->Release();
  job_ = job->handle;
  if (job->kind == kKindScan) {
    scanJob_ = job;
    script_ = ScanScript(*job, settings_);
  } else {
    StartSend(*job);
  }
  return true;
}

// A copy on the fax device itself goes by the script whatever the line.
void CallRunner::StartSend(const Job& job) {
  if (line_ && !IsLocalCopy(job.dialString) && !sink_.LineFolder().empty()) {
    SendStart start = cas::StartSend(*line_, sink_, job, settings_);
    if (start.endsWith) script_ = RefusedScript(*start.endsWith);
    live_ = std::move(start.call);
    // Neither a call nor an end code means the line did not take the job, and the simulated script
    // below does.
    if (live_ || start.endsWith) return;
  }
  script_ = SendScript(job, settings_);
}

void CallRunner::AdvanceLive(double lineSeconds) {
  if (live_ && !live_->Advance(lineSeconds)) live_.reset();
}

double CallRunner::LiveLineSeconds() const { return live_ ? live_->LineSeconds() : 0; }

void CallRunner::ReportLive() {
  if (live_ && !live_->ReportNow()) live_.reset();
}

// Tells the sink nothing, so a caller whose event is still running finishes it first.
void CallRunner::Drop() {
  script_.clear();
  live_.reset();
  scanJob_.reset();
  job_ = received_ = lastTarget_ = 0;
}

void CallRunner::Reported(std::uint16_t target, const Progress& progress) {
  lastTarget_ = target;
  last_ = progress;
}

bool CallRunner::Connected() const {
  return !script_.empty() && lastTarget_ != 0 && (last_.status == kSending || last_.status == kReceiving);
}

// Works from last_, which stays as it was, so repeated calls do not add up. With 10000 bytes
// reported, 30000 due after a 10-second step and 4 seconds gone, share is 0.4 and the report says
// 18000. pagesDone waits for the step itself.
void CallRunner::ReportPartway(double into) {
  if (!Connected()) return;
  const LineStep& next = script_.front();
  const double share = next.lineSeconds > 0 ? std::clamp(into / next.lineSeconds, 0.0, 1.0) : 1.0;
  Progress p = last_;
  p.connectSeconds = last_.connectSeconds + static_cast<int>(into);
  const std::uint16_t nextTarget = next.onReceived ? received_ : job_;
  if (next.action == LineStep::Action::kReport && nextTarget == lastTarget_) {
    const Progress& to = next.progress;
    // Stops the time at what the step will report, yet not below the last report.
    p.connectSeconds = std::min(p.connectSeconds, std::max(to.connectSeconds, last_.connectSeconds));
    p.totalPages = to.totalPages;
    // A page of the next file starts that file's count afresh.
    const std::int32_t from = to.fileIndex == last_.fileIndex ? last_.fileBytes : 0;
    p.fileIndex = to.fileIndex;
    p.fileBytes = from + static_cast<std::int32_t>((to.fileBytes - from) * share);
  }
  if (!sink_.Report(lastTarget_, p)) Drop();  // aborted: hang up
}

void CallRunner::DoStep() {
  if (script_.empty()) return;
  // Taken out before acting, because Drop and kScan replace the script.
  LineStep step = std::move(script_.front());
  script_.pop_front();
  const std::uint16_t target = step.onReceived ? received_ : job_;
  switch (step.action) {
    case LineStep::Action::kReport:
      if (!sink_.Report(target, step.progress))
        Drop();  // aborted: hang up
      else
        Reported(target, step.progress);
      break;
    case LineStep::Action::kBeginReceive:
      received_ = sink_.BeginReceive(step.remoteIdent, step.destinationName, step.caller);
      if (received_ == 0) {
        // job_ is 0 for a fax that rang in, which leaves no task to finish.
        if (job_) sink_.Finish(job_, kReceivedDataLost);
        Drop();
      }
      break;
    case LineStep::Action::kStorePage:
      if (!sink_.StoreReceivedPage(received_, step.pcx)) {
        sink_.Finish(received_, kReceivedDataLost);
        if (job_) sink_.Finish(job_, kReceivedDataLost);
        Drop();
      }
      break;
    case LineStep::Action::kScan:
      if (scanJob_) {
        script_ = ScanDelivery(*scanJob_, settings_, scanner_->Scan(scanJob_->dialString, settings_));
        scanJob_.reset();
      }
      break;
    case LineStep::Action::kFinish:
      sink_.Finish(target, step.status);
      // Keeps ReportPartway off an event that has ended.
      if (target == lastTarget_) lastTarget_ = 0;
      // A scan finishes its received page first and then itself.
      if (!step.onReceived || script_.empty()) Drop();
      break;
  }
}

}  // namespace cas
