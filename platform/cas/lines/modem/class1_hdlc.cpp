#include "platform/cas/lines/modem/class1_hdlc.h"

#include <spandsp.h>

namespace cas {

namespace {

constexpr int kPreambleFlags = 32;       // about 20 ms at 14400: the far end's framer locks on
constexpr int kFramingThreshold = 5;     // flags in a row before frames are believed
constexpr int kInterFrameFlags = 2;

}  // namespace

DataModeHdlc::DataModeHdlc(t30_state_t* t30) {
  tx_ = hdlc_tx_init(nullptr, 0, kInterFrameFlags, 0, Underflow, this);
  rx_ = hdlc_rx_init(nullptr, 0, 1, kFramingThreshold, t30_hdlc_accept, t30);
}

DataModeHdlc::~DataModeHdlc() {
  if (tx_) hdlc_tx_free(tx_);
  if (rx_) hdlc_rx_free(rx_);
}

void DataModeHdlc::Underflow(void* user) {
  auto* self = static_cast<DataModeHdlc*>(user);
  if (!self->loaded_) return;  // the preamble's end
  self->loaded_ = false;
  self->done_ = true;
}

void DataModeHdlc::StartSending() {
  hdlc_tx_restart(tx_);
  loaded_ = done_ = false;
  hdlc_tx_flags(tx_, kPreambleFlags);
}

void DataModeHdlc::Load(const std::vector<std::uint8_t>& frame) {
  loaded_ = hdlc_tx_frame(tx_, frame.data(), frame.size()) == 0;
}

std::vector<std::uint8_t> DataModeHdlc::Take(int max, bool& frameDone) {
  std::vector<std::uint8_t> out;
  done_ = false;
  while (static_cast<int>(out.size()) < max && !done_) {
    const int byte = hdlc_tx_get_byte(tx_);
    if (byte < 0) break;
    // The framer gives the first bit highest; the modem sends the lowest first.
    out.push_back(bit_reverse8(static_cast<std::uint8_t>(byte)));
  }
  frameDone = done_;
  return out;
}

void DataModeHdlc::StartReceiving() {
  hdlc_rx_put_bit(rx_, SIG_STATUS_CARRIER_UP);
  hdlc_rx_put_bit(rx_, SIG_STATUS_TRAINING_SUCCEEDED);
}

void DataModeHdlc::Put(const std::uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) hdlc_rx_put_byte(rx_, bit_reverse8(bytes[i]));
}

void DataModeHdlc::CarrierDown() { hdlc_rx_put_bit(rx_, SIG_STATUS_CARRIER_DOWN); }

}  // namespace cas
