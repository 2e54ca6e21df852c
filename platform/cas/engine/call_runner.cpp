#include "platform/cas/engine/call_runner.h"

#include <algorithm>

#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/pcx.h"

namespace cas {

namespace {

constexpr double kDialSeconds = 4, kBusyPause = 20, kHandshake = 8, kNoAnswer = 45, kPageOverhead = 2, kHangUp = 2;

LineStep Report(double seconds, const Progress& p, bool onReceived = false) {
  LineStep step;
  step.lineSeconds = seconds;
  step.progress = p;
  step.onReceived = onReceived;
  return step;
}

LineStep Finish(double seconds, Code status, bool onReceived = false) {
  LineStep step;
  step.action = LineStep::Action::kFinish;
  step.lineSeconds = seconds;
  step.status = status;
  step.onReceived = onReceived;
  return step;
}

Progress WithStatus(Code status) {
  Progress p;
  p.status = status;
  return p;
}

double PageSeconds(std::int32_t bytes, int lineSpeed) { return kPageOverhead + bytes * 8.0 / lineSpeed; }

// Each redial reports dialled again, with the pages it had.
void AddBusyDials(CallScript& s, const DriverSettings& settings, const Progress& dialled) {
  for (int attempt = 0; attempt < settings.dialRetries; ++attempt)
    s.push_back(Report(kDialSeconds + kBusyPause, dialled));
  s.push_back(Finish(kDialSeconds, kDialRetries));
}

// Connected: the pages from the first one not yet confirmed, one after the
// other, then hang up; or the line drops during the page of the call the
// station fails at.
void AddPages(CallScript& s, const std::vector<Page>& pages, int firstPage, const RemoteStation& station,
              int lineSpeed) {
  Progress p = WithStatus(kSending);
  p.remoteIdent = station.ident;
  p.totalPages = static_cast<int>(pages.size());
  p.pagesDone = firstPage;
  s.push_back(Report(kHandshake, p));
  double connected = 0;
  for (std::size_t i = static_cast<std::size_t>(firstPage); i < pages.size(); ++i) {
    const double seconds = PageSeconds(pages[i].bytes, lineSpeed);
    const int pageOfCall = static_cast<int>(i) - firstPage + 1;
    if (station.behaviour == StationBehaviour::kFailsAtPage && station.failPage == pageOfCall) {
      s.push_back(Finish(seconds / 2, kLineDead));
      return;
    }
    connected += seconds;
    if (pages[i].fileIndex != p.fileIndex) p.fileBytes = 0;
    p.fileIndex = pages[i].fileIndex;
    p.fileBytes += pages[i].bytes;
    p.pagesDone = static_cast<int>(i) + 1;
    p.connectSeconds = static_cast<int>(connected);
    s.push_back(Report(seconds, p));
  }
  s.push_back(Finish(kHangUp, kCompleted));
}

}  // namespace

CallScript SendScript(const Job& job, const DriverSettings& settings) {
  CallScript s;
  const DocumentPages pages = PaginateDocuments(job.files, settings.linesPerPage);
  if (pages.code != kOk) {
    s.push_back(Finish(0, pages.code));
    return s;
  }
  if (IsLocalCopy(job.dialString)) {
    // A copy on the fax device itself: no number, no line.
    RemoteStation device{"", StationBehaviour::kAnswers, settings.faxIdentification, 0};
    AddPages(s, pages.pages, 0, device, settings.lineSpeed);
    s.front().lineSeconds = 1;
    return s;
  }
  const RemoteStation& station = StationFor(settings, job.dialString);
  const int firstPage = std::clamp(job.firstPage, 0, static_cast<int>(pages.pages.size()));
  Progress dialled = WithStatus(kDialled);
  dialled.pagesDone = firstPage;
  dialled.totalPages = static_cast<int>(pages.pages.size());
  s.push_back(Report(0, dialled));
  switch (station.behaviour) {
    case StationBehaviour::kBadNumber: s.push_back(Finish(kDialSeconds, kBadPhoneNumber)); break;
    case StationBehaviour::kBusy: AddBusyDials(s, settings, dialled); break;
    case StationBehaviour::kNoAnswer: s.push_back(Finish(kNoAnswer, kCantGetThrough)); break;
    default: AddPages(s, pages.pages, firstPage, station, settings.lineSpeed); break;
  }
  return s;
}

CallScript ScanScript(const Job&, const DriverSettings& settings) {
  CallScript s;
  Progress p = WithStatus(kReceiving);
  p.remoteIdent = settings.faxIdentification;
  p.totalPages = 1;
  s.push_back(Report(0, p));
  LineStep scan;
  scan.action = LineStep::Action::kScan;
  s.push_back(scan);
  return s;
}

CallScript ScanDelivery(const Job& job, const DriverSettings& settings, const ScanResult& scanned) {
  CallScript s;
  // Without the feeder's page the device draws one, and says so where the
  // monitor and the receive queue show who sent the page.
  const Bitmap page = scanned.page ? *scanned.page : ScanPage(job.dialString);
  const std::string ident = scanned.page ? settings.faxIdentification : NoScannerIdent(settings);
  const int vDpi = page.Height() == kFineRows ? 196 : 98;
  Progress p = WithStatus(kReceiving);
  p.remoteIdent = ident;
  p.totalPages = 1;
  p.pagesDone = 1;
  p.connectSeconds = page.Height() == kFineRows ? 12 : 6;
  s.push_back(Report(p.connectSeconds, p));
  LineStep begin;
  begin.action = LineStep::Action::kBeginReceive;
  begin.remoteIdent = ident;
  begin.destinationName = job.destinationName;
  s.push_back(begin);
  LineStep store;
  store.action = LineStep::Action::kStorePage;
  store.pcx = EncodePcx(page, vDpi);
  s.push_back(std::move(store));
  s.push_back(Finish(0, kCompleted, true));
  s.push_back(Finish(0, kCompleted));
  return s;
}

CallScript IncomingScript(const IncomingFax& fax, const DriverSettings& settings) {
  CallScript s;
  LineStep begin;
  begin.action = LineStep::Action::kBeginReceive;
  begin.lineSeconds = kHandshake;
  begin.remoteIdent = fax.remoteIdent;
  begin.destinationName = fax.destinationName;
  begin.caller = {fax.remoteNumber, fax.ticket};
  s.push_back(begin);
  Progress p = WithStatus(kReceiving);
  p.remoteIdent = fax.remoteIdent;
  s.push_back(Report(0, p, true));
  double connected = 0;
  for (int page = 1; page <= fax.pages; ++page) {
    LineStep store;
    store.action = LineStep::Action::kStorePage;
    store.pcx = EncodePcx(ReceivedPage(page), 98);
    store.lineSeconds = PageSeconds(static_cast<std::int32_t>(store.pcx.size()), settings.lineSpeed);
    connected += store.lineSeconds;
    p.fileIndex = page - 1;
    p.fileBytes = static_cast<std::int32_t>(store.pcx.size());
    p.pagesDone = p.totalPages = page;
    p.connectSeconds = static_cast<int>(connected);
    s.push_back(std::move(store));
    s.push_back(Report(0, p, true));
  }
  s.push_back(Finish(kHangUp, kCompleted, true));
  return s;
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
  if (minute == lastMinute_) return;
  lastMinute_ = minute;
  for (const ScheduledCall& call : settings_.callsIn) {
    if (call.minuteOfDay != now->hour * 60 + now->minute) continue;
    IncomingFax fax;
    fax.remoteIdent = call.ident;
    std::string extension = call.document.extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
    std::lock_guard lock(ringMutex_);
    if (!ringing_.empty()) {
      fax = ringing_.front();
      ringing_.pop_front();
    }
  }
  if (fax) {
    live_ = planner_->Answer(*fax, settings_, sink_);
    if (!live_) script_ = IncomingScript(*fax, settings_);
    return true;
  }
  if (watch_) {
    live_ = watch_->Answer();
    if (live_) return true;
    if (watch_->Ringing()) return false;
  }
  const std::optional<Job> job = sink_.TakeDueJob();
  if (!job) return false;
  if (watch_ && job->kind != kKindScan) watch_->Release();
  job_ = job->handle;
  if (job->kind == kKindScan) {
    scanJob_ = job;
    script_ = ScanScript(*job, settings_);
  } else {
    live_ = planner_->Call(*job, settings_, sink_);
    if (!live_) script_ = planner_->Plan(*job, settings_, sink_.LineFolder());
  }
  return true;
}

void CallRunner::AdvanceLive(double lineSeconds) {
  if (live_ && !live_->Advance(lineSeconds)) live_.reset();
}

double CallRunner::LiveLineSeconds() const { return live_ ? live_->LineSeconds() : 0; }

void CallRunner::ReportLive() {
  if (live_ && !live_->ReportNow()) live_.reset();
}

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

void CallRunner::ReportPartway(double into) {
  if (!Connected()) return;
  const LineStep& next = script_.front();
  const double share = next.lineSeconds > 0 ? std::clamp(into / next.lineSeconds, 0.0, 1.0) : 1.0;
  Progress p = last_;
  p.connectSeconds = last_.connectSeconds + static_cast<int>(into);
  const std::uint16_t nextTarget = next.onReceived ? received_ : job_;
  if (next.action == LineStep::Action::kReport && nextTarget == lastTarget_) {
    const Progress& to = next.progress;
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
      if (target == lastTarget_) lastTarget_ = 0;
      // A scan finishes its received page first and then itself.
      if (!step.onReceived || script_.empty()) Drop();
      break;
  }
}

}  // namespace cas
