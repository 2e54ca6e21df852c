#include "platform/cas/t30_call.h"

#include <spandsp.h>

#include <algorithm>
#include <array>
#include <memory>

namespace cas {

namespace {

constexpr int kSampleRate = 8000;
constexpr int kBlock = 160;                        // 20 ms of audio
constexpr long kLongestCall = kSampleRate * 3600L;  // a call that never ends is cut here
constexpr double kDropAfter = 3.0;                 // seconds into the page the line dies

struct FaxFree {
  void operator()(fax_state_t* fax) const { fax_free(fax); }
};
using FaxEndpoint = std::unique_ptr<fax_state_t, FaxFree>;

struct CallState {
  long samples = 0;
  bool callerDone = false, answererDone = false;
  int callerResult = T30_ERR_OK;
  std::vector<T30Moment> moments;
  double Now() const { return static_cast<double>(samples) / kSampleRate; }
};

int OnPhaseB(t30_state_t* t30, void* user, int) {
  auto* call = static_cast<CallState*>(user);
  T30Moment m;
  m.what = T30Moment::What::kConnected;
  m.seconds = call->Now();
  const char* ident = t30_get_rx_ident(t30);
  m.remoteIdent = ident ? ident : "";
  // Phase B comes again after each page; the first one is the connection.
  if (std::none_of(call->moments.begin(), call->moments.end(),
                   [](const T30Moment& x) { return x.what == T30Moment::What::kConnected; }))
    call->moments.push_back(m);
  return T30_ERR_OK;
}

int OnPhaseD(t30_state_t* t30, void* user, int) {
  auto* call = static_cast<CallState*>(user);
  t30_stats_t stats;
  t30_get_transfer_statistics(t30, &stats);
  T30Moment m;
  m.what = T30Moment::What::kPageSent;
  m.seconds = call->Now();
  m.pages = stats.pages_tx;
  m.pageBytes = stats.image_size;
  call->moments.push_back(m);
  return T30_ERR_OK;
}

void OnCallerEnd(t30_state_t*, void* user, int result) {
  auto* call = static_cast<CallState*>(user);
  call->callerDone = true;
  call->callerResult = result;
}

void OnAnswererEnd(t30_state_t*, void* user, int) { static_cast<CallState*>(user)->answererDone = true; }

FaxEndpoint MakeEndpoint(bool calling, const std::string& ident, CallState& call) {
  FaxEndpoint fax(fax_init(nullptr, calling ? 1 : 0));
  if (!fax) return fax;
  t30_state_t* t30 = fax_get_t30_state(fax.get());
  t30_set_tx_ident(t30, ident.substr(0, 20).c_str());
  t30_set_ecm_capability(t30, 0);
  t30_set_phase_e_handler(t30, calling ? OnCallerEnd : OnAnswererEnd, &call);
  if (calling) {
    t30_set_phase_b_handler(t30, OnPhaseB, &call);
    t30_set_phase_d_handler(t30, OnPhaseD, &call);
  }
  return fax;
}

// The moment the line dies, once the call has got that far; negative while
// it has not.
double DropTime(const T30CallSpec& spec, const CallState& call) {
  if (spec.dropDuringPage < 1) return -1;
  for (auto it = call.moments.rbegin(); it != call.moments.rend(); ++it) {
    if (spec.dropDuringPage == 1 && it->what == T30Moment::What::kConnected) return it->seconds + kDropAfter;
    if (it->what == T30Moment::What::kPageSent && it->pages == spec.dropDuringPage - 1) return it->seconds + kDropAfter;
  }
  return -1;
}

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

T30Outcome RunT30Call(const T30CallSpec& spec) {
  CallState call;
  T30Outcome outcome;
  FaxEndpoint caller = MakeEndpoint(true, spec.localIdent, call);
  FaxEndpoint answerer = MakeEndpoint(false, spec.remoteIdent, call);
  if (!caller || !answerer) {
    outcome.code = kLineDead;
    return outcome;
  }
  t30_set_tx_file(fax_get_t30_state(caller.get()), spec.sendFile.c_str(), -1, -1);
  t30_set_rx_file(fax_get_t30_state(answerer.get()), spec.receiveFile.c_str(), -1);

  std::array<int16_t, kBlock> toAnswerer{}, toCaller{};
  bool dropped = false;
  while (!call.callerDone && call.samples < kLongestCall) {
    const int a = fax_tx(caller.get(), toAnswerer.data(), kBlock);
    const int b = fax_tx(answerer.get(), toCaller.data(), kBlock);
    std::fill(toAnswerer.begin() + a, toAnswerer.end(), 0);
    std::fill(toCaller.begin() + b, toCaller.end(), 0);
    const double drop = DropTime(spec, call);
    dropped = drop >= 0 && call.Now() >= drop;
    if (dropped) {
      toAnswerer.fill(0);
      toCaller.fill(0);
    }
    fax_rx(answerer.get(), toAnswerer.data(), kBlock);
    fax_rx(caller.get(), toCaller.data(), kBlock);
    call.samples += kBlock;
  }
  // The answering station finishes its side so that its file is complete.
  for (long extra = 0; !call.answererDone && extra < kSampleRate * 60L; extra += kBlock) {
    toCaller.fill(0);
    fax_tx(answerer.get(), toCaller.data(), kBlock);
    toAnswerer.fill(0);
    fax_rx(answerer.get(), toAnswerer.data(), kBlock);
  }
  outcome.code = call.callerDone ? CodeOf(call.callerResult, dropped) : kLineDead;
  outcome.moments = std::move(call.moments);
  T30Moment end;
  end.what = T30Moment::What::kEnded;
  end.seconds = call.Now();
  outcome.moments.push_back(end);
  return outcome;
}

}  // namespace cas
