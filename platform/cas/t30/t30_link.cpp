/*
 * Runs two spandsp fax engines against each other in 20 ms blocks, carrying what one sends to the
 * other through an optional line model. Each end pairs its engine with a watch that notes what it
 * saw and how it finished, and the sample count is the clock they share. An owner checks Ready
 * before the first Step, then steps until Done, taking moments on the way. RunT30Call does this
 * for a whole call and can silence the line during a chosen page.
 */
#include "platform/cas/t30/t30_link.h"

#include <spandsp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <system_error>

namespace cas {

namespace {

constexpr int kSampleRate = 8000;
constexpr int kBlock = 160;                        // 20 ms of audio
constexpr long kLongestCall = kSampleRate * 3600L;  // a call that never ends is cut here

}  // namespace

struct T30Link::End {
  // The watch reads the link's sample clock, so it tells line time, not the machine's. The
  // reference holds because a link can be neither copied nor moved.
  explicit End(const T30Link& link) : watch([&link] { return link.Now(); }) {}
  ~End() {
    // Freed in the body, while watch still exists: members are destroyed only after it.
    if (fax) fax_free(fax);
  }
  T30Watch watch;
  fax_state_t* fax = nullptr;
  t30_state_t* T30() const { return fax_get_t30_state(fax); }
  bool Make(bool caller, const T30End& spec) {
    fax = fax_init(nullptr, caller ? 1 : 0);
    if (!fax) return false;
    if (std::getenv("FAX_T30_LOG")) {
      span_log_set_level(fax_get_logging_state(fax), SPAN_LOG_SHOW_SEVERITY | SPAN_LOG_SHOW_TAG | SPAN_LOG_FLOW);
      span_log_set_tag(fax_get_logging_state(fax), caller ? "caller" : "answerer");
    }
    return watch.SetUp(T30(), spec, caller ? "caller" : "answerer");
  }
};

T30Link::T30Link(const T30End& caller, const T30End& answerer, const LineType& line)
    : caller_(std::make_unique<End>(*this)), answerer_(std::make_unique<End>(*this)) {
  // An end that cannot be made (its file cannot be written) leaves no call:
  // both ends are done, so that nobody steps a half-made link.
  if (!caller_->Make(true, caller) || !answerer_->Make(false, answerer)) {
    caller_->watch.MarkDone();
    answerer_->watch.MarkDone();
  }
  // A clean line changes no sample: it is not run at all.
  if (line.Clean()) return;
  toAnswerer_ = std::make_unique<LineModel>(line, 1);
  toCaller_ = std::make_unique<LineModel>(line, 2);
}

T30Link::~T30Link() = default;

// A failed set-up marks both watches done, so the caller's alone tells of either end's failure.
bool T30Link::Ready() const { return caller_->fax && answerer_->fax && !caller_->watch.Done(); }

double T30Link::Now() const { return static_cast<double>(samples_) / kSampleRate; }

void T30Link::Step() {
  std::array<int16_t, kBlock> toAnswerer{}, toCaller{};
  const int a = fax_tx(caller_->fax, toAnswerer.data(), kBlock);
  const int b = fax_tx(answerer_->fax, toCaller.data(), kBlock);
  // fax_tx may give fewer samples than asked; silence fills the rest, so that the other end gets a
  // full 160.
  std::fill(toAnswerer.begin() + a, toAnswerer.end(), 0);
  std::fill(toCaller.begin() + b, toCaller.end(), 0);
  // Silenced ahead of the line models, which still carry the block; both ends are still fed, so
  // their time runs on.
  if (dropped_) {
    toAnswerer.fill(0);
    toCaller.fill(0);
  }
  if (toAnswerer_) {
    toAnswerer_->Carry(toAnswerer);
    toCaller_->Carry(toCaller);
  }
  fax_rx(answerer_->fax, toAnswerer.data(), kBlock);
  fax_rx(caller_->fax, toCaller.data(), kBlock);
  samples_ += kBlock;
}

void T30Link::HangUp() {
  for (End* end : {caller_.get(), answerer_.get()}) {
    if (end->fax && !end->watch.Done()) t30_terminate(end->T30());
    end->watch.MarkDone();
  }
}

bool T30Link::Done(bool caller) const { return (caller ? caller_ : answerer_)->watch.Done(); }

Code T30Link::Result(bool caller) const { return (caller ? caller_ : answerer_)->watch.Result(dropped_); }

std::vector<T30Moment> T30Link::TakeMoments(bool caller) { return (caller ? caller_ : answerer_)->watch.TakeMoments(); }

namespace {

// The moment the line dies, once the call has got that far; negative while
// it has not.
double DropTime(const T30CallSpec& spec, const std::vector<T30Moment>& moments) {
  if (spec.dropDuringPage < 1) return -1;
  // Newest first. To drop during page 3 it looks for the moment that says 2 pages were sent and
  // adds 3 s; page 1 has no page before it, so it counts from the connection.
  for (auto it = moments.rbegin(); it != moments.rend(); ++it) {
    if (spec.dropDuringPage == 1 && it->what == T30Moment::What::kConnected) return it->seconds + kDropAfter;
    if (it->what == T30Moment::What::kPageSent && it->pages == spec.dropDuringPage - 1) return it->seconds + kDropAfter;
  }
  return -1;
}

}  // namespace

T30Outcome RunT30Call(const T30CallSpec& spec) {
  T30End caller, answerer;
  caller.ident = spec.localIdent;
  caller.ecm = answerer.ecm = spec.ecm;
  caller.sendFile = spec.sendFile;
  answerer.ident = spec.remoteIdent;
  answerer.receiveFile = spec.receiveFile;
  T30Link link(caller, answerer, spec.line);
  T30Outcome outcome;
  if (!link.Ready()) {
    outcome.code = kLineDead;
    return outcome;
  }
  // The limit is 28,800,000 samples, so 3600 s of line time.
  while (!link.Done(true) && link.Now() < kLongestCall / kSampleRate) {
    link.Step();
    for (T30Moment& m : link.TakeMoments(true)) outcome.moments.push_back(std::move(m));
    const double drop = DropTime(spec, outcome.moments);
    if (drop >= 0 && link.Now() >= drop) link.Drop();
  }
  // The answering station finishes its side so that its file is complete.
  for (double until = link.Now() + 60; !link.Done(false) && link.Now() < until;) link.Step();
  outcome.code = link.Result(true);
  T30Moment end;
  end.what = T30Moment::What::kEnded;
  // Taken after the answerer's extra time, so it can be later than the caller's own end.
  end.seconds = link.Now();
  outcome.moments.push_back(end);
  return outcome;
}

}  // namespace cas
