#include "platform/cas/t30/t30_fax_call.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/cas/t30/t30_pages.h"

namespace cas {

namespace {

// After the last page a caller says goodbye (DCN) within a few seconds,
// after a lost answer or two at most; one that hangs up without it leaves
// our end waiting for ever.
constexpr double kGoodbyeSeconds = 15;

class T30FaxCall : public FaxCall {
 public:
  T30FaxCall(T30End ours, std::filesystem::path file, MakeCarrier makeCarrier, bool realTime)
      : ours_(std::move(ours)), file_(std::move(file)), makeCarrier_(std::move(makeCarrier)), realTime_(realTime) {}
  // Our end sends pages from first on, file being the feed's stand-in.
  void SendFrom(const OutgoingPages& pages, int first) {
    feed_.emplace(pages);
    ours_.feed = &*feed_;
    ours_.firstPage = first;
    ours_.standIn = file_;
  }
  // Our end receives, into file too.
  void Receive() {
    catcher_.emplace([this](Bitmap page, int vDpi) {
      const std::lock_guard lock(caughtMutex_);
      caught_.push_back({std::move(page), vDpi});
    });
    ours_.catcher = &*catcher_;
    ours_.receiveFile = file_;
  }
  ~T30FaxCall() override {
    if (carrier_ && carrier_->Done()) carrier_->Finish();
    carrier_.reset();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }

  void Run(double seconds) override;
  double Now() const override { return carrier_ ? carrier_->Now() : 0; }
  std::vector<LineEvent> TakeEvents() override;
  std::optional<std::int32_t> PageBytesOnLine() const override {
    if (!feed_ || feed_->PagesDrawn() <= confirmed_) return std::nullopt;
    return feed_->PageBytesSent();
  }
  bool Done() const override { return failed_ != kOk || carrierDone_; }
  Code Result() const override { return failed_ != kOk ? failed_ : carrier_ ? carrier_->Result() : kLineDead; }
  void HangUp() override {
    if (carrier_) carrier_->HangUp();
  }
  bool RealTime() const override { return realTime_; }

 private:
  struct Caught {
    Bitmap page;
    int vDpi;
  };
  void Heard(const T30Moment& m);

  T30End ours_;
  std::filesystem::path file_;
  MakeCarrier makeCarrier_;
  bool realTime_;
  std::optional<PageFeed> feed_;
  std::optional<PageCatch> catcher_;
  std::unique_ptr<T30Carrier> carrier_;
  Code failed_ = kOk;       // the call ended on our side: no carrier, a page that cannot be drawn
  bool carrierDone_ = false;  // as the carrier was before its last moments were heard
  int confirmed_ = 0;       // pages of this call
  double lastPageAt_ = -1;  // when the caller's last page came
  std::vector<LineEvent> events_;
  std::mutex caughtMutex_;  // pages come on the carrier's thread
  std::deque<Caught> caught_;
};

void T30FaxCall::Heard(const T30Moment& m) {
  LineEvent event;
  event.seconds = m.seconds;
  switch (m.what) {
    case T30Moment::What::kConnected:
      event.remoteIdent = m.remoteIdent;
      events_.push_back(std::move(event));
      break;
    case T30Moment::What::kPageSent:
      if (m.pages <= confirmed_) break;
      confirmed_ = m.pages;
      event.what = LineEvent::What::kPageSent;
      event.pages = m.pages;
      event.pageBytes = m.pageBytes;
      events_.push_back(std::move(event));
      break;
    case T30Moment::What::kPageReceived:
      if (m.last) lastPageAt_ = m.seconds;
      break;
    case T30Moment::What::kPageLost:
      event.what = LineEvent::What::kPageLost;
      events_.push_back(std::move(event));
      break;
    case T30Moment::What::kEnded: break;
  }
}

void T30FaxCall::Run(double seconds) {
  if (Done()) return;
  if (!carrier_) {
    carrier_ = makeCarrier_(ours_);
    if (!carrier_) {
      failed_ = kAccessDenied;
      return;
    }
  }
  carrier_->Run(seconds);
  // Done is looked at first: what the carrier saw before it ended is all
  // heard (a carrier on a thread of its own may end meanwhile).
  const bool done = carrier_->Done();
  for (const T30Moment& m : carrier_->TakeMoments()) Heard(m);
  carrierDone_ = done;
  if (feed_ && feed_->Failed()) {
    carrier_->HangUp();
    failed_ = kBadPcxHeader;
  }
  if (lastPageAt_ >= 0 && carrier_->Now() - lastPageAt_ > kGoodbyeSeconds) carrier_->HangUp();
}

std::vector<LineEvent> T30FaxCall::TakeEvents() {
  std::vector<LineEvent> events = std::exchange(events_, {});
  const double now = Now();  // not under the lock the carrier's thread takes to hand a page over
  const std::lock_guard lock(caughtMutex_);
  for (Caught& caught : caught_) {
    LineEvent event;
    event.what = LineEvent::What::kPageReceived;
    event.seconds = now;
    event.page = std::move(caught.page);
    event.vDpi = caught.vDpi;
    events.push_back(std::move(event));
  }
  caught_.clear();
  return events;
}

}  // namespace

std::unique_ptr<FaxCall> T30SendingCall(T30End ours, const OutgoingPages& pages, int first,
                                        std::filesystem::path standIn, MakeCarrier carrier, bool realTime) {
  auto call = std::make_unique<T30FaxCall>(std::move(ours), std::move(standIn), std::move(carrier), realTime);
  call->SendFrom(pages, first);
  return call;
}

std::unique_ptr<FaxCall> T30ReceivingCall(T30End ours, std::filesystem::path receiveFile, MakeCarrier carrier,
                                          bool realTime) {
  auto call = std::make_unique<T30FaxCall>(std::move(ours), std::move(receiveFile), std::move(carrier), realTime);
  call->Receive();
  return call;
}

T30End OurEnd(const DriverSettings& settings) {
  T30End ours;
  ours.ident = settings.faxIdentification;
  ours.ecm = settings.ecm;
  ours.lineSpeed = settings.lineSpeed;
  return ours;
}

std::filesystem::path LineFile(const std::filesystem::path& folder, char letter, std::uint16_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%05u.TIF", letter, static_cast<unsigned>(number));
  return folder / name;
}

std::uint16_t NextLineSerial() {
  static std::atomic<std::uint16_t> serial{0};
  return ++serial;
}

}  // namespace cas
