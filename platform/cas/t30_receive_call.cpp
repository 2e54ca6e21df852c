// A fax rung in from a simulated station: the station sends over T.30 as it
// happens, and each page goes into the receive queue the moment our end has
// decoded it.
#include <cstdio>
#include <deque>
#include <system_error>

#include "platform/cas/t30_call.h"
#include "platform/cas/call_runner.h"
#include "platform/cas/t30_calls.h"
#include "platform/cas/text_page.h"

namespace cas {

namespace {

// Letter S and serial 7 give S00007.TIF. A 16-bit serial has at most five digits, so the name fits
// the buffer.
std::filesystem::path LineFile(const std::filesystem::path& folder, char letter, std::uint16_t serial) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%05u.TIF", letter, static_cast<unsigned>(serial));
  return folder / name;
}

// A drawn page of normal resolution, its rows doubled for the fine line.
Bitmap Fine(const Bitmap& normal) {
  Bitmap page(normal.Width(), normal.Height() * 2);
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < normal.Width(); ++x)
      if (normal.Black(x, y / 2)) page.SetBlack(x, y);
  return page;
}

// The link holds pointers to feed_ and catcher_, so both must outlive it. The catcher only queues
// encoded pages while the link steps; Advance stores them afterwards, outside spandsp's callbacks.
class T30ReceiveCall : public LiveCall {
 public:
  T30ReceiveCall(LineSink& sink, const IncomingFax& fax, const DriverSettings& settings, DocumentPlan plan)
      : sink_(sink), fax_(fax), settings_(settings), plan_(std::move(plan)),
        font_(PageFont(settings.fontFile, settings.linesPerPage)),
        feed_(PageCount(),
              [this](int index) -> std::optional<Bitmap> {
                // The feed counts pages from 0, the drawn pages from 1.
                if (plan_.pages.empty()) return Fine(ReceivedPage(index + 1));
                return DrawPlannedPage(plan_, index, settings_.linesPerPage, font_.get());
              },
              HeaderOf(sink, fax.remoteIdent, fax.remoteIdent), font_.get()),
        catcher_([this](Bitmap page, int vDpi) { caught_.push_back(EncodePcx(page, vDpi)); }),
        folder_(sink.LineFolder()), serial_(NextSerial()) {}
  ~T30ReceiveCall() override {
    // The link goes first, so that the engines have closed their TIFF files before these are
    // removed. The error code keeps a file that was never written from throwing in a destructor.
    link_.reset();
    std::error_code ec;
    std::filesystem::remove(LineFile(folder_, 'S', serial_), ec);
    std::filesystem::remove(LineFile(folder_, 'C', serial_), ec);
  }

  bool Advance(double lineSeconds) override;
  bool ReportNow() override;
  double LineSeconds() const override { return link_ ? link_->Now() : 0; }

 private:
  // Called while feed_ is being initialised, so fax_ and plan_ must stay declared before it. With
  // no planned pages, a fax that gives 0 pages still sends one.
  int PageCount() const { return plan_.pages.empty() ? std::max(fax_.pages, 1) : static_cast<int>(plan_.pages.size()); }
  static std::uint16_t NextSerial() {
    static std::uint16_t serial = 0;
    // The first call gets 1; after 65535 the number wraps to 0.
    return ++serial;
  }
  bool Begin();
  bool Connected(const T30Moment& m);
  bool Store();
  bool Report();
  bool End(Code code);

  LineSink& sink_;
  IncomingFax fax_;
  DriverSettings settings_;
  DocumentPlan plan_;
  std::unique_ptr<TextFont> font_;
  PageFeed feed_;
  PageCatch catcher_;
  std::deque<std::vector<std::uint8_t>> caught_;
  std::filesystem::path folder_;
  std::uint16_t serial_;
  std::unique_ptr<T30Link> link_;
  std::uint16_t received_ = 0;
  double connectedAt_ = 0;
  double lineTarget_ = 0;  // line time the engine has given the call
  bool ended_ = false;
  Progress progress_;
};

// The station is the calling end and sends from the feed; ours answers and catches. On failure no
// receive event exists yet, so there is nothing to finish in the sink.
bool T30ReceiveCall::Begin() {
  T30End caller, answerer;
  caller.ident = fax_.remoteIdent;
  answerer.ident = settings_.faxIdentification;
  caller.feed = &feed_;
  caller.standIn = LineFile(folder_, 'S', serial_);
  answerer.catcher = &catcher_;
  answerer.receiveFile = LineFile(folder_, 'C', serial_);
  link_ = SimulatedLink(settings_, caller, answerer);
  if (link_->Ready()) return true;
  ended_ = true;
  return false;
}

// When the sink turns a report down, the call is hung up and ended without a Finish.
bool T30ReceiveCall::Report() {
  if (sink_.Report(received_, progress_)) return true;
  link_->HangUp();
  ended_ = true;
  return false;
}

bool T30ReceiveCall::Connected(const T30Moment& m) {
  // The event opens only now, because the identification comes from the call itself; the fax's own
  // stands in when the far end gave none. A result of 0 means there is no event, and the call
  // ends.
  received_ = sink_.BeginReceive(m.remoteIdent.empty() ? fax_.remoteIdent : m.remoteIdent, fax_.destinationName,
                                 {fax_.remoteNumber, fax_.ticket});
  if (received_ == 0) {
    link_->HangUp();
    ended_ = true;
    return false;
  }
  connectedAt_ = m.seconds;
  progress_.status = kReceiving;
  progress_.remoteIdent = m.remoteIdent.empty() ? fax_.remoteIdent : m.remoteIdent;
  return Report();
}

bool T30ReceiveCall::Store() {
  while (!caught_.empty()) {
    const std::vector<std::uint8_t> pcx = std::move(caught_.front());
    caught_.pop_front();
    if (!sink_.StoreReceivedPage(received_, pcx)) {
      link_->HangUp();
      return End(kReceivedDataLost);
    }
    // The index is taken before the count goes up: for the third page fileIndex is 2, while
    // pagesDone and totalPages become 3.
    progress_.fileIndex = progress_.pagesDone;
    progress_.fileBytes = static_cast<std::int32_t>(pcx.size());
    progress_.totalPages = ++progress_.pagesDone;
    progress_.connectSeconds = static_cast<int>(link_->Now() - connectedAt_);
    if (!Report()) return false;
  }
  return true;
}

// Returns false in every case, so that a caller can end the call and leave Advance in one
// statement.
bool T30ReceiveCall::End(Code code) {
  ended_ = true;
  if (received_) sink_.Finish(received_, code);
  return false;
}

bool T30ReceiveCall::Advance(double lineSeconds) {
  if (ended_) return false;
  if (!link_ && !Begin()) return false;
  // The line time given adds up: a slice shorter than one block of audio
  // waits for the next, so the call keeps to the time scale.
  lineTarget_ += lineSeconds;
  // Blocks are whole, so the clock can pass the target by less than 20 ms: a target of 0.05 s
  // takes three blocks and stops at 0.06.
  while (link_->Now() < lineTarget_) {
    link_->Step();
    // Noted before Store empties the queue.
    bool heard = !caught_.empty();
    for (const T30Moment& m : link_->TakeMoments(false)) {
      // Pages come through the catcher, so the connection is the only moment used here, and only
      // the first one.
      if (m.what != T30Moment::What::kConnected || received_) continue;
      heard = true;
      if (!Connected(m)) return false;
    }
    if (received_ && !Store()) return false;
    // Comes after Store, so a page decoded in the last step is filed before the event is finished.
    // One stored page is enough for kCompleted; the link's own result counts only when there is
    // none.
    if (link_->Done(false)) return End(progress_.pagesDone > 0 ? kCompleted : link_->Result(false));
    // Leaves after a connection or a page even if time remains. lineTarget_ keeps the rest, and
    // the next Advance catches up.
    if (heard) break;
  }
  return true;
}

bool T30ReceiveCall::ReportNow() {
  if (ended_) return false;
  // Before the connection there is no event to report on, but the call is still alive.
  if (!received_) return true;
  progress_.connectSeconds = static_cast<int>(link_->Now() - connectedAt_);
  return Report();
}

}  // namespace

std::unique_ptr<LiveCall> MakeT30ReceiveCall(LineSink& sink, const IncomingFax& fax, const DriverSettings& settings) {
  // Both ends work with TIFF files in the line folder, so without one there is no call to make.
  if (sink.LineFolder().empty()) return nullptr;
  DocumentPlan plan = PlanDocuments(fax.files, settings.linesPerPage);
  if (plan.code != kOk) return nullptr;
  return std::make_unique<T30ReceiveCall>(sink, fax, settings, std::move(plan));
}

}  // namespace cas
