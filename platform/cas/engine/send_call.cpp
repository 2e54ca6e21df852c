#include "platform/cas/engine/send_call.h"

#include <algorithm>
#include <utility>

namespace cas {

namespace {

class SendCall : public LiveCall {
 public:
  SendCall(LineSink& sink, const Job& job, std::unique_ptr<OutgoingPages> pages, std::unique_ptr<FaxCall> call)
      : sink_(sink), job_(job), pages_(std::move(pages)), call_(std::move(call)), realTime_(call_->RealTime()) {}

  bool Advance(double lineSeconds) override;
  bool ReportNow() override;
  double LineSeconds() const override { return seconds_; }
  bool RealTime() const override { return realTime_; }

 private:
  bool Heard(const LineEvent& e);
  bool Report(const Progress& p);
  // Status 2 once the line dials (at once, unless the line has a queue of
  // its own); false when the event is no longer running.
  bool Dialled();
  bool HungUp();
  bool End(Code code);

  LineSink& sink_;
  Job job_;
  std::unique_ptr<OutgoingPages> pages_;  // outlives the call, which draws them
  std::unique_ptr<FaxCall> call_;
  bool realTime_;
  double seconds_ = 0;
  double connectedAt_ = 0;
  bool dialled_ = false, connected_ = false, ended_ = false;
  int confirmed_ = 0;  // pages of this call
  Progress progress_;
};

bool SendCall::Report(const Progress& p) {
  if (sink_.Report(job_.handle, p)) return true;
  return HungUp();
}

// Aborted: hang up.
bool SendCall::HungUp() {
  call_->HangUp();
  ended_ = true;
  return false;
}

bool SendCall::Dialled() {
  if (dialled_ || !call_->Dialling()) return true;
  dialled_ = true;
  Progress dialled;
  dialled.status = kDialled;
  dialled.pagesDone = FirstPageOf(job_);
  dialled.totalPages = pages_->Count();
  return Report(dialled);
}

bool SendCall::End(Code code) {
  TryEnd end{code, call_->Why(), call_->Calls(), TryEnd::Then::kDecide};
  if (call_->Untried())
    end.then = TryEnd::Then::kUntried;
  else if (call_->TriedItself())
    end.then = TryEnd::Then::kEnd;
  call_.reset();
  ended_ = true;
  sink_.EndTry(job_.handle, end);
  return false;
}

bool SendCall::Heard(const LineEvent& e) {
  const int first = FirstPageOf(job_);
  if (e.what == LineEvent::What::kTryFailed) {
    // The line tries again itself: the task waits meanwhile.
    dialled_ = connected_ = false;
    sink_.EndTry(job_.handle, {e.code, e.why, e.calls, TryEnd::Then::kLineTriesAgain});
    return sink_.StillWanted(job_.handle) || HungUp();
  }
  if (e.what == LineEvent::What::kConnected) {
    connected_ = true;
    connectedAt_ = e.seconds;
    progress_.status = kSending;
    progress_.remoteIdent = e.remoteIdent.empty() ? "?" : e.remoteIdent;
    progress_.totalPages = pages_->Count();
    progress_.pagesDone = first;
    progress_.fileIndex = pages_->FileIndex(first);
    progress_.fileBytes = 0;
    return Report(progress_);
  }
  if (e.what != LineEvent::What::kPageSent || e.pages <= confirmed_) return true;
  confirmed_ = e.pages;
  const int index = std::min(first + e.pages, pages_->Count()) - 1;
  const int file = pages_->FileIndex(index);
  if (file != progress_.fileIndex) progress_.fileBytes = 0;
  progress_.fileIndex = file;
  progress_.fileBytes += e.pageBytes;
  progress_.pagesDone = index + 1;
  progress_.connectSeconds = static_cast<int>(e.seconds - connectedAt_);
  return Report(progress_);
}

bool SendCall::Advance(double lineSeconds) {
  if (ended_ || !Dialled()) return false;
  call_->Run(lineSeconds);
  seconds_ = call_->Now();
  const bool done = call_->Done();  // first, so that what came before the end is all heard
  for (const LineEvent& e : call_->TakeEvents())
    if (!Heard(e)) return false;
  if (!done) return Dialled();
  // A far end that said goodbye to a page it refused has not had the fax:
  // the task goes again from that page.
  const Code code = call_->Result();
  const bool short_ = code == kCompleted && FirstPageOf(job_) + confirmed_ < pages_->Count();
  return End(short_ ? kLineDead : code);
}

bool SendCall::ReportNow() {
  if (ended_) return false;
  // Before the far end answers, an abort is heard of here.
  if (!connected_) return sink_.StillWanted(job_.handle) || HungUp();
  Progress p = progress_;
  p.connectSeconds = static_cast<int>(seconds_ - connectedAt_);
  // The page on the line, while it is one this call has not had confirmed.
  if (const std::optional<std::int32_t> onLine = call_->PageBytesOnLine()) {
    const int file = pages_->FileIndex(std::min(FirstPageOf(job_) + confirmed_, pages_->Count() - 1));
    if (file != p.fileIndex) p.fileBytes = 0;
    p.fileIndex = file;
    p.fileBytes += *onLine;
  }
  return Report(p);
}

}  // namespace

DocumentPlan PlanSend(const Job& job, const DriverSettings& settings) {
  DocumentPlan plan = PlanDocuments(job.files, settings.linesPerPage);
  if (plan.code == kOk && plan.pages.empty()) plan.code = kNoFiles;
  if (plan.code == kOk && FirstPageOf(job) > static_cast<int>(plan.pages.size())) plan.code = kBadParameter;
  return plan;
}

SendStart StartSend(FaxLine& line, LineSink& sink, const Job& job, const DriverSettings& settings) {
  const std::string& sender = job.senderName.empty() ? settings.senderName : job.senderName;
  auto pages = std::make_unique<OutgoingPages>(PlanSend(job, settings), settings.linesPerPage, settings.fontFile,
                                               HeaderOf(sink, settings.faxIdentification, sender));
  std::unique_ptr<FaxCall> call = line.Dial(job, *pages, sink.LineFolder());
  if (!call) return {};
  // No call after all: the documents say why, or every page went on
  // earlier calls.
  if (pages->Problem() != kOk) return {nullptr, pages->Problem()};
  if (FirstPageOf(job) >= pages->Count()) return {nullptr, kCompleted};
  return {std::make_unique<SendCall>(sink, job, std::move(pages), std::move(call)), std::nullopt};
}

}  // namespace cas
