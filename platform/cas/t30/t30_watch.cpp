#include "platform/cas/t30/t30_watch.h"

#include "platform/cas/t30/t30_internals.h"
#include "platform/cas/t30/t30_pages.h"

#include <spandsp.h>

#include <cstdlib>
#include <utility>

namespace cas {

namespace {

int ModemsUpTo(int lineSpeed) {
  if (lineSpeed >= 12000) return T30_SUPPORT_V17 | T30_SUPPORT_V29 | T30_SUPPORT_V27TER;
  if (lineSpeed >= 7200) return T30_SUPPORT_V29 | T30_SUPPORT_V27TER;
  return T30_SUPPORT_V27TER;
}

}  // namespace

bool T30Watch::SetUp(t30_state_t* t30, const T30End& end, const char* logTag) {
  end_ = end;
  t30_set_tx_ident(t30, end.ident.substr(0, 20).c_str());
  t30_set_ecm_capability(t30, end.ecm ? 1 : 0);
  // T.6 where both ends have error correction and the far end takes it,
  // else T.4 two-dimensional, else one-dimensional: spandsp picks the best.
  t30_set_supported_compressions(t30, T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION |
                                          (end.ecm ? T30_SUPPORT_T6_COMPRESSION : 0));
  t30_set_supported_modems(t30, ModemsUpTo(end.lineSpeed));
  t30_set_phase_b_handler(t30, OnPhaseB, this);
  t30_set_phase_d_handler(t30, OnPhaseD, this);
  t30_set_phase_e_handler(t30, OnPhaseE, this);
  t30_set_real_time_frame_handler(t30, OnFrame, this);
  if (std::getenv("FAX_T30_LOG")) {
    // For a look at the protocol when a call goes wrong.
    span_log_set_level(t30_get_logging_state(t30), SPAN_LOG_SHOW_SEVERITY | SPAN_LOG_SHOW_TAG | SPAN_LOG_FLOW);
    span_log_set_tag(t30_get_logging_state(t30), logTag);
  }
  if (Sending()) t30_internals::AllowPageResend(t30);
  if (end.feed) return end.feed->Use(t30, end.standIn, end.firstPage);
  if (!end.sendFile.empty()) t30_set_tx_file(t30, end.sendFile.c_str(), -1, -1);
  if (!end.receiveFile.empty()) t30_set_rx_file(t30, end.receiveFile.c_str(), -1);
  return true;
}

Code T30Watch::Result(bool dropped) const {
  if (!done_) return kLineDead;
  // A page lost is told unless the line died with more to come.
  if (lost_ > 0 && (lastPageIn_ || !dropped)) return kPageNotResent;
  // A caller that hangs up after its last page without a goodbye (DCN) has
  // still sent the whole fax.
  if (result_ == T30_ERR_OK || lastPageIn_) return kCompleted;
  if (dropped) return kLineDead;
  switch (result_) {
    case T30_ERR_FILEERROR:
    case T30_ERR_NOPAGE: return -643;  // the document's pages could not be read
    case T30_ERR_T0_EXPIRED:
    case T30_ERR_T1_EXPIRED: return -1026;  // no capabilities from the remote unit
    default: return kLineDead;
  }
}

std::vector<T30Moment> T30Watch::TakeMoments() { return std::exchange(moments_, {}); }

void T30Watch::Sent(t30_state_t* t30) {
  if (end_.catcher) end_.catcher->Attach(t30);
}

void T30Watch::Lost() {
  ++lost_;
  T30Moment m;
  m.what = T30Moment::What::kPageLost;
  m.seconds = now_();
  moments_.push_back(m);
}

namespace {

bool AfterPageCommand(int fcf) {
  return fcf == T30_MPS || fcf == T30_EOP || fcf == T30_EOM || fcf == T30_PRI_MPS || fcf == T30_PRI_EOP ||
         fcf == T30_PRI_EOM;
}

}  // namespace

// Before spandsp judges the page (and a test may have it refused): a last
// page it refuses would close the document, and the caller's retrain (DCS)
// that T.30 allows after it would end the call as a protocol error. Told
// that more pages follow, spandsp takes the page again.
void T30Watch::AfterPage(t30_state_t* t30, std::uint8_t* frame) {
  const int rows = t30_internals::PageRowsSoFar(t30);
  if (rows > 0) {
    ++arrived_;
    if (end_.refusePage && end_.refusePage(arrived_)) t30_internals::SpoilPage(t30);
  }
  if (!t30_internals::PageWillBeRefused(t30)) return;
  frame[2] = static_cast<std::uint8_t>(T30_MPS | (frame[2] & 1));
  if (rows == 0) return;  // a command said again, and no page with it
  // A second refusal of another page: the caller gave the first one up.
  const bool again = end_.catcher ? end_.catcher->Refuse(t30_internals::PageRows(t30)) : true;
  if (refused_ && !again) Lost();
  refused_ = true;
}

int T30Watch::OnPhaseB(t30_state_t* t30, void* user, int) {
  auto* self = static_cast<T30Watch*>(user);
  // Phase B comes again after each page; the first one is the connection.
  if (self->connected_) return T30_ERR_OK;
  self->connected_ = true;
  T30Moment m;
  m.seconds = self->now_();
  const char* ident = t30_get_rx_ident(t30);
  m.remoteIdent = ident ? ident : "";
  self->moments_.push_back(m);
  return T30_ERR_OK;
}

// On the receiving end, message is what the caller said after the page.
int T30Watch::OnPhaseD(t30_state_t* t30, void* user, int message) {
  auto* self = static_cast<T30Watch*>(user);
  t30_stats_t stats;
  t30_get_transfer_statistics(t30, &stats);
  const bool sending = self->Sending();
  if (!sending && stats.pages_rx == self->pagesIn_) return T30_ERR_OK;  // asked for again
  if (!sending) {
    self->pagesIn_ = stats.pages_rx;
    if (self->refused_ && self->end_.catcher && !self->end_.catcher->WasRefusedPage()) self->Lost();
    self->refused_ = false;
  }
  if (!sending && (message == T30_EOP || message == T30_PRI_EOP)) self->lastPageIn_ = true;
  T30Moment m;
  m.what = sending ? T30Moment::What::kPageSent : T30Moment::What::kPageReceived;
  m.seconds = self->now_();
  m.pages = sending ? stats.pages_tx : stats.pages_rx;
  m.pageBytes = stats.image_size;
  m.bitRate = stats.bit_rate;
  m.last = self->lastPageIn_;
  m.framesResent = stats.error_correcting_mode_retries;
  self->moments_.push_back(m);
  return T30_ERR_OK;
}

void T30Watch::OnPhaseE(t30_state_t*, void* user, int result) {
  auto* self = static_cast<T30Watch*>(user);
  if (self->refused_) self->Lost();
  self->refused_ = false;
  self->done_ = true;
  self->result_ = result;
}

// spandsp sets its page decoder up when the document starts; the catch goes
// on whenever this end sends a frame, before the first page comes. A frame
// that comes in is spandsp's own copy, which it reads after this.
void T30Watch::OnFrame(t30_state_t* t30, void* user, int incoming, const std::uint8_t* frame, int len) {
  auto* self = static_cast<T30Watch*>(user);
  if (!incoming) return self->Sent(t30);
  const bool final = len >= 3 && (frame[1] & 0x10) != 0;
  if (!final || self->Sending()) return;
  const int fcf = frame[2] & 0xFE;
  if (AfterPageCommand(fcf)) self->AfterPage(t30, const_cast<std::uint8_t*>(frame));
  // T.30 lets a caller whose training had no answer say its command again
  // and train anew: the training it lost is not a protocol error.
  if (fcf == T30_DCS) t30_internals::TakeCommandAgain(t30);
}

}  // namespace cas
