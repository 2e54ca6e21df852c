/*
 * Plays a fax waiting in the server's receive queue as a FaxCall. The first Run only queues the
 * connect event; the second fetches the file, queues its pages and ends the call, and later ones
 * do nothing. Events gather in events_ until TakeEvents moves them out, while End sets the done
 * flag, result and reason together. The Fetched flag is shared with the call's maker, who can read
 * it after the call is gone.
 */
#include "platform/cas/lines/hylafax/hylafax_receive_call.h"

#include <chrono>
#include <utility>

#include "platform/cas/pages/fax_tiff.h"
#include "platform/host/durable_file.h"

namespace cas::hylafax {

namespace {

using Clock = std::chrono::steady_clock;

class ReceiveCall : public FaxCall {
 public:
  ReceiveCall(ServerBoard& board, ReceivedFax fax, std::filesystem::path folder, std::shared_ptr<Fetched> fetched)
      : board_(board), fax_(std::move(fax)), folder_(std::move(folder)), fetched_(std::move(fetched)) {}

  void Run(double) override;
  double Now() const override { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  // The exchange leaves events_ empty, so an event is handed out once.
  std::vector<LineEvent> TakeEvents() override { return std::exchange(events_, {}); }
  bool Done() const override { return done_; }
  Code Result() const override { return result_; }
  // Leaves result_ at kCompleted. Before the fetch, whole is still false, and that flag, not the
  // result, shows that the fax was not taken.
  void HangUp() override { done_ = true; }
  bool RealTime() const override { return true; }
  std::string Why() const override { return why_; }

 private:
  void Fetch();
  void End(Code code, std::string why) {
    done_ = true;
    result_ = code;
    why_ = std::move(why);
  }

  ServerBoard& board_;
  ReceivedFax fax_;
  std::filesystem::path folder_;
  std::shared_ptr<Fetched> fetched_;
  Clock::time_point start_ = Clock::now();
  std::vector<LineEvent> events_;
  bool rang_ = false, done_ = false;
  Code result_ = kCompleted;
  std::string why_;
};

void ReceiveCall::Run(double) {
  if (done_) return;
  if (!rang_) {
    // The event is made first: the user sees the fax coming while it does.
    rang_ = true;
    LineEvent connected;
    connected.remoteIdent = fax_.sender;
    events_.push_back(std::move(connected));
    return;
  }
  Fetch();
}

void ReceiveCall::Fetch() {
  const std::optional<std::vector<std::uint8_t>> bytes = board_.Session().Retrieve("recvq/" + fax_.file);
  if (!bytes)
    return End(kReceivedDataLost, "recvq/" + fax_.file + " did not come down from the fax server (" +
                                      board_.Session().Why() + "); it is fetched again");
  const std::filesystem::path file = folder_ / "HYLAFAX.TIF";
  std::optional<FaxDocument> document;
  // document stays empty when the write fails as well as when the TIFF cannot be read, so both end
  // as kReceivedDataLost.
  if (host::WriteWhole(file, bytes->data(), bytes->size())) document = ReadFaxDocument(file);
  std::error_code ec;
  // The error_code form does not throw on a file system error, so a leftover file cannot spoil a
  // fax already read.
  std::filesystem::remove(file, ec);
  if (!document) return End(kReceivedDataLost, "recvq/" + fax_.file + " from the fax server is no fax the driver can read");
  for (std::size_t i = 0; i < document->pages.size(); ++i) {
    LineEvent page;
    page.what = LineEvent::What::kPageReceived;
    page.seconds = Now();
    page.page = std::move(document->pages[i]);
    // verticalDpi may be shorter than pages: with 3 pages and 2 entries, the last page gets 196.
    page.vDpi = i < document->verticalDpi.size() ? document->verticalDpi[i] : 196;
    events_.push_back(std::move(page));
  }
  // Set once the pages are queued but before the error check, so a fax that ends as kLineDead
  // still counts as taken.
  fetched_->whole = true;
  // A fax that went wrong on the server's line keeps the pages that came,
  // and says so.
  if (!fax_.error.empty()) return End(kLineDead, "the fax server: " + fax_.error);
  End(kCompleted, "");
}

}  // namespace

// The call keeps a reference to board, which must outlive it; fax and folder are copied.
std::unique_ptr<FaxCall> MakeReceiveCall(ServerBoard& board, const ReceivedFax& fax, const std::filesystem::path& folder,
                                         std::shared_ptr<Fetched> fetched) {
  return std::make_unique<ReceiveCall>(board, fax, folder, std::move(fetched));
}

}  // namespace cas::hylafax
