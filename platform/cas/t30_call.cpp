/*
 * Joins two spandsp fax endpoints back to back in memory and runs a T.30 call between them, with
 * the count of audio samples as the clock. Each step takes a block of audio from both ends, passes
 * it through a line model for each direction and gives it to the opposite end. The handlers that
 * spandsp calls on the way add moments to the end's own list and mark when it is done. Whoever
 * drives the link steps it, drains those lists and reads the result once the end is done;
 * RunT30Call does so for one file-to-file call and can let the line die during a chosen page.
 */
#include "platform/cas/t30_call.h"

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

// A speed brings the slower modems with it, so the ends can fall back: 14400 gives all three, 9600
// gives V.29 and V.27ter, 4800 only V.27ter.
int ModemsUpTo(int lineSpeed) {
  if (lineSpeed >= 12000) return T30_SUPPORT_V17 | T30_SUPPORT_V29 | T30_SUPPORT_V27TER;
  if (lineSpeed >= 7200) return T30_SUPPORT_V29 | T30_SUPPORT_V27TER;
  return T30_SUPPORT_V27TER;
}

// Success is tested before the drop, so a line that died after the protocol had finished still
// counts as completed. On a dropped line the other results all become kLineDead, whichever timer
// or error spandsp gave.
Code CodeOf(int t30Result, bool dropped) {
  if (t30Result == T30_ERR_OK) return kCompleted;
  if (dropped) return kLineDead;
  switch (t30Result) {
    case T30_ERR_FILEERROR:
    case T30_ERR_NOPAGE: return -643;  // the document's pages could not be read
    case T30_ERR_T0_EXPIRED:
    case T30_ERR_T1_EXPIRED: return -1026;  // no capabilities from the remote unit
    default: return kLineDead;
  }
}

}  // namespace

// spandsp holds this object's address as the user pointer of its handlers, so an End must not move
// while its fax context lives; the link keeps each one on the heap.
struct T30Link::End {
  T30End spec;
  bool calling = false;
  const T30Link* link = nullptr;
  fax_state_t* fax = nullptr;
  bool connected = false, done = false;
  int result = T30_ERR_OK;
  std::vector<T30Moment> moments;

  ~End() {
    if (fax) fax_free(fax);
  }
  t30_state_t* T30() const { return fax_get_t30_state(fax); }
  bool Make(bool caller);

  static int OnPhaseB(t30_state_t* t30, void* user, int) {
    auto* end = static_cast<End*>(user);
    // Phase B comes again after each page; the first one is the connection.
    if (end->connected) return T30_ERR_OK;
    end->connected = true;
    T30Moment m;
    m.seconds = end->link->Now();
    const char* ident = t30_get_rx_ident(t30);
    m.remoteIdent = ident ? ident : "";
    end->moments.push_back(m);
    return T30_ERR_OK;
  }
  static int OnPhaseD(t30_state_t* t30, void* user, int) {
    auto* end = static_cast<End*>(user);
    t30_stats_t stats;
    t30_get_transfer_statistics(t30, &stats);
    const bool sending = end->spec.feed || !end->spec.sendFile.empty();
    T30Moment m;
    m.what = sending ? T30Moment::What::kPageSent : T30Moment::What::kPageReceived;
    m.seconds = end->link->Now();
    m.pages = sending ? stats.pages_tx : stats.pages_rx;
    m.pageBytes = stats.image_size;
    m.bitRate = stats.bit_rate;
    end->moments.push_back(m);
    return T30_ERR_OK;
  }
  static void OnPhaseE(t30_state_t*, void* user, int result) {
    auto* end = static_cast<End*>(user);
    end->done = true;
    end->result = result;
  }
  // spandsp sets its page decoder up when the document starts; the catch
  // goes on whenever this end sends a frame, before the first page comes.
  static void OnFrame(t30_state_t* t30, void* user, int incoming, const uint8_t*, int) {
    auto* end = static_cast<End*>(user);
    if (!incoming && end->spec.catcher) end->spec.catcher->Attach(t30);
  }
};

// spec and link must be set before this, since the handlers reach the clock through link. False
// when there is no fax context or the feed cannot be used.
bool T30Link::End::Make(bool caller) {
  calling = caller;
  fax = fax_init(nullptr, caller ? 1 : 0);
  if (!fax) return false;
  t30_state_t* t30 = T30();
  // A T.30 identification field holds 20 characters, so a longer one is cut here.
  t30_set_tx_ident(t30, spec.ident.substr(0, 20).c_str());
  t30_set_ecm_capability(t30, spec.ecm ? 1 : 0);
  t30_set_supported_modems(t30, ModemsUpTo(spec.lineSpeed));
  t30_set_phase_b_handler(t30, OnPhaseB, this);
  t30_set_phase_d_handler(t30, OnPhaseD, this);
  t30_set_phase_e_handler(t30, OnPhaseE, this);
  t30_set_real_time_frame_handler(t30, OnFrame, this);
  if (std::getenv("FAX_T30_LOG")) {
    // For a look at the protocol when a call goes wrong.
    const int level = SPAN_LOG_SHOW_SEVERITY | SPAN_LOG_SHOW_PROTOCOL | SPAN_LOG_SHOW_TAG | SPAN_LOG_FLOW;
    span_log_set_level(t30_get_logging_state(t30), level);
    span_log_set_tag(t30_get_logging_state(t30), caller ? "caller" : "answerer");
    span_log_set_level(fax_get_logging_state(fax), level);
    span_log_set_tag(fax_get_logging_state(fax), caller ? "caller" : "answerer");
  }
  // A feed takes precedence: with one set, sendFile and receiveFile are not looked at.
  if (spec.feed) return spec.feed->Use(t30, spec.standIn, spec.firstPage);
  if (!spec.sendFile.empty()) t30_set_tx_file(t30, spec.sendFile.c_str(), -1, -1);
  if (!spec.receiveFile.empty()) t30_set_rx_file(t30, spec.receiveFile.c_str(), -1);
  return true;
}

T30Link::T30Link(const T30End& caller, const T30End& answerer, const LineType& line)
    : caller_(std::make_unique<End>()), answerer_(std::make_unique<End>()) {
  caller_->spec = caller;
  answerer_->spec = answerer;
  caller_->link = answerer_->link = this;
  // If the caller cannot be made, the answerer is not tried and its fax stays null. Either failure
  // marks the caller done, which is what makes Ready false.
  if (!caller_->Make(true) || !answerer_->Make(false)) caller_->done = true;
  toAnswerer_ = std::make_unique<LineModel>(line, 1);
  toCaller_ = std::make_unique<LineModel>(line, 2);
}

T30Link::~T30Link() = default;

bool T30Link::Ready() const { return caller_->fax && answerer_->fax && !caller_->done; }

double T30Link::Now() const { return static_cast<double>(samples_) / kSampleRate; }

void T30Link::Step() {
  std::array<int16_t, kBlock> toAnswerer{}, toCaller{};
  // Both ends transmit before either receives, so neither can answer within a block what it hears
  // in that same block.
  const int a = fax_tx(caller_->fax, toAnswerer.data(), kBlock);
  const int b = fax_tx(answerer_->fax, toCaller.data(), kBlock);
  // An end may give fewer samples than asked for, and the rest is silence: after 100 samples, 100
  // to 159 are zero. The clock moves on a whole block either way.
  std::fill(toAnswerer.begin() + a, toAnswerer.end(), 0);
  std::fill(toCaller.begin() + b, toCaller.end(), 0);
  // A dead line still carries blocks, only silent ones. Both engines go on receiving, so their
  // T.30 timers run and they find out for themselves that the other end is gone.
  if (dropped_) {
    toAnswerer.fill(0);
    toCaller.fill(0);
  }
  toAnswerer_->Carry(toAnswerer);
  toCaller_->Carry(toCaller);
  fax_rx(answerer_->fax, toAnswerer.data(), kBlock);
  fax_rx(caller_->fax, toCaller.data(), kBlock);
  samples_ += kBlock;
}

void T30Link::HangUp() {
  // An end that has finished keeps its own result. The others are terminated and marked done here,
  // so a loop waiting on Done stops.
  for (End* end : {caller_.get(), answerer_.get()}) {
    if (end->fax && !end->done) t30_terminate(end->T30());
    end->done = true;
  }
}

bool T30Link::Done(bool caller) const { return (caller ? caller_ : answerer_)->done; }

Code T30Link::Result(bool caller) const {
  const End& end = caller ? *caller_ : *answerer_;
  // An end still running, such as one cut off at the time limit, counts as a dead line; its stored
  // result means nothing until it is done.
  return end.done ? CodeOf(end.result, dropped_) : kLineDead;
}

// The exchange leaves the list empty, so a moment is handed over once.
std::vector<T30Moment> T30Link::TakeMoments(bool caller) { return std::exchange((caller ? caller_ : answerer_)->moments, {}); }

namespace {

// The moment the line dies, once the call has got that far; negative while
// it has not.
double DropTime(const T30CallSpec& spec, const std::vector<T30Moment>& moments) {
  if (spec.dropDuringPage < 1) return -1;
  // The delay counts from the moment before the page: for page 1 that is the connection, for page
  // 3 the kPageSent whose count is 2. The newest match is used.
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
  // kLongestCall is in samples, so the division gives 3600 seconds of line time.
  while (!link.Done(true) && link.Now() < kLongestCall / kSampleRate) {
    link.Step();
    for (T30Moment& m : link.TakeMoments(true)) outcome.moments.push_back(std::move(m));
    // Looked up after the new moments are in, so a page sent in this very step can already set the
    // time of the drop.
    const double drop = DropTime(spec, outcome.moments);
    if (drop >= 0 && link.Now() >= drop) link.Drop();
  }
  // The answering station finishes its side so that its file is complete.
  for (double until = link.Now() + 60; !link.Done(false) && link.Now() < until;) link.Step();
  outcome.code = link.Result(true);
  T30Moment end;
  end.what = T30Moment::What::kEnded;
  // Taken after the answering side has had its up to 60 seconds, so this can be later than the
  // caller's own end.
  end.seconds = link.Now();
  outcome.moments.push_back(end);
  return outcome;
}

}  // namespace cas
