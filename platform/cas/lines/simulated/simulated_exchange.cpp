#include "platform/cas/lines/simulated/simulated_exchange.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/cas/t30/t30_link.h"
#include "platform/cas/t30/t30_pages.h"

namespace cas {

namespace {

// The two ends across the line; ours is the caller or the answerer.
class Exchange : public T30Carrier {
 public:
  Exchange(const DriverSettings& settings, const T30End& caller, const T30End& answerer, bool oursCalls)
      : settings_(settings), caller_(caller), answerer_(answerer), oursCalls_(oursCalls),
        dial_(oursCalls ? kDialSeconds : 0) {}
  ~Exchange() override {
    link_.reset();
    std::error_code ec;
    if (!kept_.empty() && std::filesystem::exists(answerer_.receiveFile, ec))
      std::filesystem::rename(answerer_.receiveFile, kept_, ec);
    if (!standIn_.empty()) std::filesystem::remove(standIn_, ec);
  }
  // The station writes the fax it receives as the pages come, and goes over
  // the file again when the call ends; only then is it kept under its name.
  void KeepAs(std::filesystem::path kept) { kept_ = std::move(kept); }
  // The station fails during this page of each call (1 = the first), so
  // that a call resumed after the confirmed pages gets further.
  void FailAtPage(int page) { failPage_ = page; }
  // The station's own feed: it calls in with pages.
  void Sends(const OutgoingPages& pages, std::filesystem::path standIn) {
    feed_.emplace(pages);
    standIn_ = std::move(standIn);
    caller_.feed = &*feed_;
    caller_.standIn = standIn_;
  }

  void Run(double seconds) override;
  double Now() const override { return link_ ? dial_ + link_->Now() : dialled_; }
  bool Done() const override { return link_ && (!made_ || link_->Done(oursCalls_)); }
  Code Result() const override { return made_ ? link_->Result(oursCalls_) : kAccessDenied; }
  std::vector<T30Moment> TakeMoments() override { return std::exchange(moments_, {}); }
  void HangUp() override {
    if (link_) link_->HangUp();
  }
  void Finish() override {
    if (!link_) return;
    for (double until = link_->Now() + 60; !link_->Done(!oursCalls_) && link_->Now() < until;) link_->Step();
  }

 private:
  bool FailingPageOnLine() const;

  DriverSettings settings_;
  T30End caller_, answerer_;
  bool oursCalls_;
  double dial_;
  std::optional<PageFeed> feed_;
  std::filesystem::path standIn_;
  std::unique_ptr<T30Link> link_;
  double dialled_ = 0;
  int failPage_ = 0;
  bool made_ = false;
  std::vector<T30Moment> moments_;
  std::filesystem::path kept_;
};

// Half of the failing page is out: a short page is on the line for a
// moment only, and a fixed time after the page before would often find it
// received whole and the station printing it, though its sender never
// heard so and sends it again.
bool Exchange::FailingPageOnLine() const {
  const PageFeed* feed = caller_.feed;
  if (failPage_ < 1 || !feed || feed->PagesDrawn() != failPage_) return false;
  const std::int32_t sent = feed->PageBytesSent();
  return sent > 0 && 2 * sent >= feed->PageBytes();
}

void Exchange::Run(double seconds) {
  const double until = Now() + seconds;
  if (!link_) {
    dialled_ = std::min(until, dial_);
    if (dialled_ < dial_) return;
    caller_.ecm = answerer_.ecm = settings_.ecm;
    caller_.lineSpeed = answerer_.lineSpeed = settings_.lineSpeed;
    link_ = std::make_unique<T30Link>(caller_, answerer_, LineTypeNamed(settings_.lineType, settings_.lineNoise));
    made_ = link_->Ready();
    if (!made_) return;
  }
  while (Now() < until && !link_->Done(oursCalls_)) {
    if (!link_->Dropped() && FailingPageOnLine()) link_->Drop();
    link_->Step();
    for (T30Moment& m : link_->TakeMoments(oursCalls_)) {
      m.seconds += dial_;
      moments_.push_back(std::move(m));
    }
    if (!moments_.empty()) break;
  }
}

}  // namespace

std::unique_ptr<T30Carrier> CallStation(const DriverSettings& settings, const T30End& ours,
                                        const RemoteStation& station, const std::filesystem::path& remoteFile,
                                        std::function<bool(int)> refusePage) {
  T30End far;
  far.ident = station.ident;
  far.refusePage = std::move(refusePage);
  far.receiveFile = remoteFile;
  far.receiveFile.replace_filename("W" + remoteFile.filename().string().substr(1));
  // What a cut-off call left half written; the file kept is another's.
  std::error_code ec;
  std::filesystem::remove(far.receiveFile, ec);
  auto exchange = std::make_unique<Exchange>(settings, ours, far, true);
  exchange->KeepAs(remoteFile);
  if (station.behaviour == StationBehaviour::kFailsAtPage) exchange->FailAtPage(station.failPage);
  return exchange;
}

std::unique_ptr<T30Carrier> StationCallsIn(const DriverSettings& settings, const T30End& ours,
                                           const OutgoingPages& pages, const std::string& ident,
                                           const std::filesystem::path& standIn) {
  T30End station;
  station.ident = ident;
  auto exchange = std::make_unique<Exchange>(settings, station, ours, false);
  exchange->Sends(pages, standIn);
  return exchange;
}

}  // namespace cas
