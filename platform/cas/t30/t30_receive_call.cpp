// A fax that rings in, received over T.30 as it happens: from a simulated
// station across the simulated exchange, or from whoever called the modem.
// The received event is made when the caller identifies itself, and each
// page goes into it the moment our end has decoded it.
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>

#include "platform/cas/t30/call_line.h"
#include "platform/cas/engine/call_runner.h"
#include "platform/cas/t30/line_thread.h"
#include "platform/cas/lines/modem/serial_port.h"
#include "platform/cas/t30/t30_call.h"
#include "platform/cas/t30/t30_calls.h"
#include "platform/cas/pages/text_page.h"

namespace cas {

namespace {

// After the last page a caller says goodbye (DCN) within a few seconds,
// after a lost answer or two at most; one that hangs up without it leaves
// our end waiting for ever.
constexpr double kGoodbyeSeconds = 15;

std::uint16_t NextSerial() {
  static std::uint16_t serial = 0;
  return ++serial;
}

// A drawn page of normal resolution, its rows doubled for the fine line.
Bitmap Fine(const Bitmap& normal) {
  Bitmap page(normal.Width(), normal.Height() * 2);
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < normal.Width(); ++x)
      if (normal.Black(x, y / 2)) page.SetBlack(x, y);
  return page;
}

// A simulated station that calls in with its documents' pages, or drawn
// ones, and the simulated exchange between it and our end.
class StationLine : public CallLine {
 public:
  StationLine(const LineSink& sink, const IncomingFax& fax, const DriverSettings& settings, DocumentPlan plan,
              const T30End& ours)
      : settings_(settings), plan_(std::move(plan)), pages_(fax.pages),
        font_(PageFont(settings.fontFile, settings.linesPerPage)),
        feed_(PageCount(),
              [this](int index) -> std::optional<Bitmap> {
                if (plan_.pages.empty()) return Fine(ReceivedPage(index + 1));
                return DrawPlannedPage(plan_, index, settings_.linesPerPage, font_.get());
              },
              HeaderOf(sink, fax.remoteIdent, fax.remoteIdent), font_.get()),
        standIn_(LineFile(sink.LineFolder(), 'S', NextSerial())) {
    T30End station;
    station.ident = fax.remoteIdent;
    station.feed = &feed_;
    station.standIn = standIn_;
    line_ = SimulatedAnswerLine(settings, ours, station);
  }
  ~StationLine() override {
    line_.reset();
    std::error_code ec;
    std::filesystem::remove(standIn_, ec);
  }

  void Run(double seconds) override { line_->Run(seconds); }
  double Now() const override { return line_->Now(); }
  bool Done() const override { return line_->Done(); }
  Code Result() const override { return line_->Result(); }
  std::vector<T30Moment> TakeMoments() override { return line_->TakeMoments(); }
  void HangUp() override { line_->HangUp(); }
  void Finish() override { line_->Finish(); }

 private:
  int PageCount() const { return plan_.pages.empty() ? std::max(pages_, 1) : static_cast<int>(plan_.pages.size()); }

  DriverSettings settings_;
  DocumentPlan plan_;
  int pages_;
  std::unique_ptr<TextFont> font_;
  PageFeed feed_;
  std::filesystem::path standIn_;
  std::unique_ptr<CallLine> line_;
};

using MakeLine = std::function<std::unique_ptr<CallLine>(const T30End& ours)>;

class T30ReceiveCall : public LiveCall {
 public:
  T30ReceiveCall(LineSink& sink, const IncomingFax& fax, const DriverSettings& settings, MakeLine makeLine,
                 bool realTime)
      : sink_(sink), fax_(fax), settings_(settings), makeLine_(std::move(makeLine)), realTime_(realTime),
        catcher_([this](Bitmap page, int vDpi) {
          std::vector<std::uint8_t> pcx = EncodePcx(page, vDpi);
          const std::lock_guard lock(caughtMutex_);
          caught_.push_back(std::move(pcx));
        }),
        receiveFile_(LineFile(sink.LineFolder(), 'C', NextSerial())) {}
  ~T30ReceiveCall() override {
    line_.reset();
    std::error_code ec;
    std::filesystem::remove(receiveFile_, ec);
  }

  bool Advance(double lineSeconds) override;
  bool ReportNow() override;
  double LineSeconds() const override { return line_ ? line_->Now() : 0; }
  bool RealTime() const override { return realTime_; }

 private:
  void Begin();
  bool Connected(const T30Moment& m);
  bool Store();
  bool Report();
  bool End(Code code);

  LineSink& sink_;
  IncomingFax fax_;
  DriverSettings settings_;
  MakeLine makeLine_;
  bool realTime_;
  PageCatch catcher_;
  std::mutex caughtMutex_;  // pages come on the line's thread
  std::deque<std::vector<std::uint8_t>> caught_;
  std::filesystem::path receiveFile_;
  std::unique_ptr<CallLine> line_;
  std::uint16_t received_ = 0;
  int lost_ = 0;            // pages the caller sent that never came whole
  double connectedAt_ = 0;
  double lastPageAt_ = -1;  // when the caller's last page came
  bool ended_ = false;
  Progress progress_;
};

void T30ReceiveCall::Begin() {
  T30End ours = OurEnd(settings_);
  ours.catcher = &catcher_;
  ours.receiveFile = receiveFile_;
  line_ = makeLine_(ours);
}

bool T30ReceiveCall::Report() {
  if (sink_.Report(received_, progress_)) return true;
  line_->HangUp();
  ended_ = true;
  return false;
}

bool T30ReceiveCall::Connected(const T30Moment& m) {
  const std::string ident = m.remoteIdent.empty() ? fax_.remoteIdent : m.remoteIdent;
  received_ = sink_.BeginReceive(ident, fax_.destinationName, {fax_.remoteNumber, fax_.ticket});
  if (received_ == 0) {
    line_->HangUp();
    ended_ = true;
    return false;
  }
  connectedAt_ = m.seconds;
  progress_.status = kReceiving;
  progress_.remoteIdent = ident;
  return Report();
}

bool T30ReceiveCall::Store() {
  for (;;) {
    std::vector<std::uint8_t> pcx;
    {
      const std::lock_guard lock(caughtMutex_);
      if (caught_.empty()) return true;
      pcx = std::move(caught_.front());
      caught_.pop_front();
    }
    if (!sink_.StoreReceivedPage(received_, pcx)) {
      line_->HangUp();
      return End(kReceivedDataLost);
    }
    progress_.fileIndex = progress_.pagesDone;
    progress_.fileBytes = static_cast<std::int32_t>(pcx.size());
    ++progress_.pagesDone;
    progress_.totalPages = progress_.pagesDone + lost_;
    progress_.connectSeconds = static_cast<int>(line_->Now() - connectedAt_);
    if (!Report()) return false;
  }
}

bool T30ReceiveCall::End(Code code) {
  ended_ = true;
  line_->Finish();
  if (!received_) return false;
  // Of the pages the caller sent, how many came.
  if (progress_.totalPages != progress_.pagesDone + lost_) {
    progress_.totalPages = progress_.pagesDone + lost_;
    sink_.Report(received_, progress_);
  }
  sink_.Finish(received_, code);
  return false;
}

bool T30ReceiveCall::Advance(double lineSeconds) {
  if (ended_) return false;
  if (!line_) Begin();
  line_->Run(lineSeconds);
  // Done is looked at first: what the line saw before it ended is all heard.
  const bool done = line_->Done();
  for (const T30Moment& m : line_->TakeMoments()) {
    if (m.what == T30Moment::What::kConnected && !received_ && !Connected(m)) return false;
    if (m.what == T30Moment::What::kPageReceived && m.last) lastPageAt_ = m.seconds;
    if (m.what == T30Moment::What::kPageLost) ++lost_;
  }
  if (received_ && !Store()) return false;
  if (lastPageAt_ >= 0 && line_->Now() - lastPageAt_ > kGoodbyeSeconds) line_->HangUp();
  if (!done) return true;
  // A call that ended short of the protocol's end (the line dropped, the
  // caller went) keeps the pages that had arrived, and says how it ended.
  return End(line_->Result());
}

bool T30ReceiveCall::ReportNow() {
  if (ended_) return false;
  if (!received_) return true;
  progress_.connectSeconds = static_cast<int>(line_->Now() - connectedAt_);
  return Report();
}

}  // namespace

std::unique_ptr<LiveCall> MakeT30ReceiveCall(LineSink& sink, const IncomingFax& fax, const DriverSettings& settings,
                                             const LineHooks& hooks) {
  if (sink.LineFolder().empty()) return nullptr;
  DocumentPlan plan = PlanDocuments(fax.files, settings.linesPerPage);
  if (plan.code != kOk) return nullptr;
  auto makeLine = [&sink, fax, settings, plan = std::move(plan), hooks](T30End ours) {
    ours.refusePage = hooks.refusePage;
    return std::make_unique<StationLine>(sink, fax, settings, plan, ours);
  };
  return std::make_unique<T30ReceiveCall>(sink, fax, settings, std::move(makeLine), false);
}

std::unique_ptr<LiveCall> MakeModemReceiveCall(LineSink& sink, const DriverSettings& settings,
                                               std::unique_ptr<SerialPort> port, const std::string& callerNumber,
                                               const LineHooks& hooks) {
  if (sink.LineFolder().empty()) return nullptr;
  IncomingFax fax;
  fax.remoteIdent = "";
  fax.remoteNumber = callerNumber;
  auto shared = std::make_shared<std::unique_ptr<SerialPort>>(std::move(port));
  auto makeLine = [settings, shared, hooks](T30End ours) {
    ours.refusePage = hooks.refusePage;
    return OnOwnThread(ModemAnswerLine(settings, ours, std::move(*shared)));
  };
  return std::make_unique<T30ReceiveCall>(sink, fax, settings, std::move(makeLine), true);
}

}  // namespace cas
