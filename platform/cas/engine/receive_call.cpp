/*
 * Turns what a FaxCall tells into one event in the receive queue. Advance gives the call line time
 * and passes on what it heard: the connection opens the event, a whole page is encoded as PCX and
 * stored, and the end of the call closes the event with EndTry. received_ is the event's handle
 * and stays 0 until the connection, so it decides whether there is anything to report or to close.
 * Once ended_ is set, Advance and ReportNow return false without touching call_, which End has let
 * go of by then.
 */
#include "platform/cas/engine/receive_call.h"

#include <utility>

#include "platform/cas/engine/call_scripts.h"

namespace cas {

namespace {

class ReceiveCall : public LiveCall {
 public:
  ReceiveCall(LineSink& sink, const IncomingFax& fax, std::unique_ptr<FaxCall> call,
              std::unique_ptr<OutgoingPages> stationPages)
      : sink_(sink), fax_(fax), stationPages_(std::move(stationPages)), call_(std::move(call)),
        realTime_(call_->RealTime()) {}

  bool Advance(double lineSeconds) override;
  bool ReportNow() override;
  double LineSeconds() const override { return seconds_; }
  bool RealTime() const override { return realTime_; }

 private:
  bool Connected(const LineEvent& e);
  bool Store(const LineEvent& e);
  bool Report();
  bool End(Code code);

  LineSink& sink_;
  IncomingFax fax_;
  // Declared before call_, because members are destroyed in reverse order.
  std::unique_ptr<OutgoingPages> stationPages_;  // outlives the call, which draws them
  std::unique_ptr<FaxCall> call_;
  // Declared after call_, which its initialiser reads; the copy lets RealTime answer after End has
  // dropped the call.
  bool realTime_;
  std::uint16_t received_ = 0;
  int lost_ = 0;  // pages the caller sent that never came whole
  double seconds_ = 0;
  double connectedAt_ = 0;
  bool ended_ = false;
  Progress progress_;
};

// A refused report means the event is no longer running, so the call is hung up without an EndTry.
bool ReceiveCall::Report() {
  if (sink_.Report(received_, progress_)) return true;
  call_->HangUp();
  ended_ = true;
  return false;
}

bool ReceiveCall::Connected(const LineEvent& e) {
  const std::string ident = e.remoteIdent.empty() ? fax_.remoteIdent : e.remoteIdent;
  received_ = sink_.BeginReceive(ident, fax_.destinationName, {fax_.remoteNumber, fax_.ticket});
  // Handle 0 means no event was made, so there is nothing to close.
  if (received_ == 0) {
    call_->HangUp();
    ended_ = true;
    return false;
  }
  connectedAt_ = e.seconds;
  progress_.status = kReceiving;
  progress_.remoteIdent = ident;
  return Report();
}

bool ReceiveCall::Store(const LineEvent& e) {
  const std::vector<std::uint8_t> pcx = EncodePcx(*e.page, e.vDpi);
  // Unlike a refused report, a page that cannot be stored leaves the event running, so End closes
  // it with a code.
  if (!sink_.StoreReceivedPage(received_, pcx)) {
    call_->HangUp();
    return End(kReceivedDataLost);
  }
  // Taken before the increment, as fileIndex counts from 0: the third page gives fileIndex 2 and
  // pagesDone 3, and with one page lost totalPages is 4.
  progress_.fileIndex = progress_.pagesDone;
  progress_.fileBytes = static_cast<std::int32_t>(pcx.size());
  ++progress_.pagesDone;
  progress_.totalPages = progress_.pagesDone + lost_;
  progress_.connectSeconds = static_cast<int>(call_->Now() - connectedAt_);
  return Report();
}

bool ReceiveCall::End(Code code) {
  ended_ = true;
  // Asked before the reset, since the words come from the call.
  const std::string why = call_ ? call_->Why() : "";
  call_.reset();
  if (!received_) return false;
  // Of the pages the caller sent, how many came.
  if (progress_.totalPages != progress_.pagesDone + lost_) {
    // A loss after the last stored page is not in the total yet: with 2 stored and then 1 lost, it
    // goes from 2 to 3 here.
    progress_.totalPages = progress_.pagesDone + lost_;
    sink_.Report(received_, progress_);
  }
  sink_.EndTry(received_, TryEnd::Of(code, why));
  return false;
}

bool ReceiveCall::Advance(double lineSeconds) {
  if (ended_) return false;
  call_->Run(lineSeconds);
  seconds_ = call_->Now();
  // Done is looked at first: what the line saw before it ended is all heard.
  const bool done = call_->Done();
  for (const LineEvent& e : call_->TakeEvents()) {
    if (e.what == LineEvent::What::kConnected && !received_ && !Connected(e)) return false;
    // Pages before the connection are skipped, having no event to go into; the test of e.page
    // guards the dereference in Store.
    if (e.what == LineEvent::What::kPageReceived && received_ && e.page && !Store(e)) return false;
    if (e.what == LineEvent::What::kPageLost) ++lost_;
  }
  if (!done) return true;
  // A call that ended short of the protocol's end (the line dropped, the
  // caller went) keeps the pages that had arrived, and says how it ended.
  return End(call_->Result());
}

bool ReceiveCall::ReportNow() {
  if (ended_) return false;
  // Not connected yet: true lets the call go on.
  if (!received_) return true;
  progress_.connectSeconds = static_cast<int>(call_->Now() - connectedAt_);
  return Report();
}

}  // namespace

std::unique_ptr<LiveCall> ReceiveOnLine(LineSink& sink, const IncomingFax& fax, std::unique_ptr<FaxCall> call,
                                        std::unique_ptr<OutgoingPages> stationPages) {
  if (!call) return nullptr;
  return std::make_unique<ReceiveCall>(sink, fax, std::move(call), std::move(stationPages));
}

std::unique_ptr<LiveCall> StartAnswer(FaxLine& line, LineSink& sink, const IncomingFax& fax,
                                      const DriverSettings& settings) {
  if (sink.LineFolder().empty()) return nullptr;
  DocumentPlan plan = PlanDocuments(fax.files, settings.linesPerPage);
  if (plan.code != kOk) return nullptr;
  const PageHeader header = HeaderOf(sink, fax.remoteIdent, fax.remoteIdent);
  auto pages = plan.pages.empty()
                   ? std::make_unique<OutgoingPages>(fax.pages, settings.linesPerPage, settings.fontFile, header)
                   : std::make_unique<OutgoingPages>(std::move(plan), settings.linesPerPage, settings.fontFile, header);
  // The call draws from *pages, so both are handed on together; moving the pointer leaves the
  // pages where they are.
  std::unique_ptr<FaxCall> call = line.Answer(fax, *pages, sink.LineFolder());
  return ReceiveOnLine(sink, fax, std::move(call), std::move(pages));
}

}  // namespace cas
