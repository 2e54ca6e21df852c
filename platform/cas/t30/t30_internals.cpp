#include "platform/cas/t30/t30_internals.h"

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

#include <algorithm>

namespace cas::t30_internals {

namespace {

// spandsp's T.30 states (its log says them by number): waiting for the
// caller's command after its capabilities (DIS), and for the training
// check (TCF) after the caller's DCS.
constexpr int kStateAwaitingCommand = 17;
constexpr int kStateAwaitingTraining = 7;

}  // namespace

void ReadRowsFrom(t30_state_t* t30, RowReader reader, void* user) {
  t4_tx_set_row_read_handler(&t30->t4.tx, reader, user);
}

void WriteRowsTo(t30_state_t* t30, RowWriter writer, void* user) {
  t4_rx_set_row_write_handler(&t30->t4.rx, writer, user);
}

int CodingPage(const t30_state_t* t30) { return t30->t4.tx.current_page; }

std::int32_t PageBytes(const t30_state_t* t30) { return t30->t4.tx.image_size; }

std::int32_t PageBytesSent(const t30_state_t* t30) {
  std::int32_t sent = std::min(t30->t4.tx.t4_t6_tx.bit_ptr, t30->t4.tx.image_size);
  // With error correction a block of the page is coded into frames before
  // any goes out: its frames still to send are not on the line yet.
  if (t30->error_correcting_mode)
    for (int i = std::max(t30->ecm_current_tx_frame, 0); i < t30->ecm_frames && i < 256; ++i)
      sent -= std::max<std::int32_t>(t30->ecm_len[i], 0);
  return std::max<std::int32_t>(sent, 0);
}

bool ReceivingFine(const t30_state_t* t30) { return t30->t4.rx.y_resolution >= T4_Y_RESOLUTION_FINE; }

void AllowPageResend(t30_state_t* t30) { t30->retransmit_capable = 1; }

int PageRowsSoFar(t30_state_t* t30) {
  t4_stats_t stats;
  t4_rx_get_transfer_statistics(&t30->t4.rx, &stats);
  return stats.length;
}

// spandsp's copy quality test: a page with 15% of its rows spoilt, or none
// at all, is asked for again.
bool PageWillBeRefused(t30_state_t* t30) {
  t4_stats_t stats;
  t4_rx_get_transfer_statistics(&t30->t4.rx, &stats);
  return stats.bad_rows * 20 >= stats.length * 3;
}

std::vector<std::vector<std::uint8_t>> PageRows(t30_state_t* t30) {
  const t4_rx_state_t& rx = t30->t4.rx;
  std::vector<std::vector<std::uint8_t>> rows;
  if (rx.bytes_per_row <= 0 || !rx.image_buffer) return rows;
  for (int at = 0; at + rx.bytes_per_row <= rx.image_size; at += rx.bytes_per_row)
    rows.emplace_back(rx.image_buffer + at, rx.image_buffer + at + rx.bytes_per_row);
  return rows;
}

void SpoilPage(t30_state_t* t30) {
  t4_stats_t stats;
  t4_rx_get_transfer_statistics(&t30->t4.rx, &stats);
  t30->t4.rx.t4_t6_rx.bad_rows = stats.length;
}

bool TakeCommandAgain(t30_state_t* t30) {
  if (t30->state != kStateAwaitingTraining) return false;
  t30->state = kStateAwaitingCommand;
  return true;
}

}  // namespace cas::t30_internals
