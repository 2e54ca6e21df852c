#include "platform/cas/t30/t30_internals.h"

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

#include <algorithm>

namespace cas::t30_internals {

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

}  // namespace cas::t30_internals
