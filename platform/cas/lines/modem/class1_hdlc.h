#pragma once
// HDLC frames through a Class 1 modem's data mode. T.31 modems frame only
// at V.21 (+FTH=3, +FRH=3); the frames of error correction go at the page's
// speed, so there the terminal frames them itself (flags, bit stuffing, the
// frame check) and the modem carries them as data (+FTM, +FRM), first bit
// lowest, as it carries a page.
#include <cstdint>
#include <vector>

struct hdlc_tx_state_s;
struct hdlc_rx_state_s;
struct t30_state_s;

namespace cas {

class DataModeHdlc {
 public:
  // Frames received go to t30's HDLC input, good or spoilt.
  explicit DataModeHdlc(t30_state_s* t30);
  ~DataModeHdlc();
  DataModeHdlc(const DataModeHdlc&) = delete;
  DataModeHdlc& operator=(const DataModeHdlc&) = delete;

  // Sending: flags first, then each frame loaded once the one before is out.
  void StartSending();
  bool Busy() const { return loaded_; }
  void Load(const std::vector<std::uint8_t>& frame);
  // Up to max line bytes, flags where no frame is loaded; stops after the
  // end of a frame, setting frameDone.
  std::vector<std::uint8_t> Take(int max, bool& frameDone);

  // Receiving: the modem trained on the carrier; its bytes; the carrier gone.
  void StartReceiving();
  void Put(const std::uint8_t* bytes, int count);
  void CarrierDown();

 private:
  static void Underflow(void* user);

  hdlc_tx_state_s* tx_ = nullptr;
  hdlc_rx_state_s* rx_ = nullptr;
  bool loaded_ = false, done_ = false;
};

}  // namespace cas
