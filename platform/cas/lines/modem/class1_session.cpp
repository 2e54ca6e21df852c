#include "platform/cas/lines/modem/class1_session.h"

#include <spandsp.h>

#include <chrono>
#include <cstdio>

namespace cas {

namespace {

constexpr std::uint8_t kDle = 0x10, kEtx = 0x03, kCan = 0x18;
constexpr double kRestartPause = 0.1;
constexpr double kResultSeconds = 1;
constexpr double kDataSilence = 5;     // a carrier's data never pauses this long  // the longest wait for the result line after a receive's data  // seconds before a receive that found nothing is tried again

bool Fast(int type) { return type == T30_MODEM_V27TER || type == T30_MODEM_V29 || type == T30_MODEM_V17; }
bool Carrier(int type) { return type == T30_MODEM_V21 || Fast(type); }

// The modulation number T.31 gives a modem at a speed.
int Modulation(int type, int bitRate, bool shortTrain) {
  switch (type) {
    case T30_MODEM_V27TER: return bitRate >= 4800 ? 48 : 24;
    case T30_MODEM_V29: return bitRate >= 9600 ? 96 : 72;
    case T30_MODEM_V17:
      if (bitRate >= 14400) return shortTrain ? 146 : 145;
      if (bitRate >= 12000) return shortTrain ? 122 : 121;
      if (bitRate >= 9600) return shortTrain ? 98 : 97;
      return shortTrain ? 74 : 73;
    default: return 3;
  }
}

// The bytes with each DLE doubled, as data mode sends them.
void PutStuffed(std::vector<std::uint8_t>& out, const std::uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == kDle) out.push_back(kDle);
  }
}

bool Trace() {
  static const bool trace = std::getenv("FAX_T30_LOG") != nullptr;
  return trace;
}

}  // namespace

Class1Session::Class1Session(SerialPort& port, bool calling, const T30End& end)
    : port_(port), watch_([this] { return seconds_; }) {
  t30_ = t30_init(nullptr, calling ? 1 : 0, SetRx, this, SetTx, this, SendHdlc, this);
  if (!t30_) return;
  ready_ = watch_.SetUp(t30_, end, calling ? "modem caller" : "modem answerer");
  hdlc_ = std::make_unique<DataModeHdlc>(t30_);
  // The modem said CONNECT: after dialling it listens for the answerer's
  // frames, after answering it has sent its tone and waits for ours.
  connectedRx_ = calling;
  connectedTx_ = !calling;
}

Class1Session::~Class1Session() {
  if (t30_) t30_free(t30_);
}

void Class1Session::SetRx(void* user, int type, int bitRate, int shortTrain, int hdlc) {
  auto* self = static_cast<Class1Session*>(user);
  self->rx_ = {type, bitRate, shortTrain != 0, hdlc != 0};
  self->rxPending_ = Carrier(type);
}

void Class1Session::SetTx(void* user, int type, int bitRate, int shortTrain, int hdlc) {
  auto* self = static_cast<Class1Session*>(user);
  self->tx_ = {type, bitRate, shortTrain != 0, hdlc != 0};
  self->txPending_ = false;
  switch (type) {
    case T30_MODEM_CED: ++self->completes_; break;  // the modem sent it as it answered
    case T30_MODEM_PAUSE:
    case T30_MODEM_V21:
    case T30_MODEM_V27TER:
    case T30_MODEM_V29:
    case T30_MODEM_V17:
      // T.30 may have handed over the first frame already.
      self->txPending_ = true;
      break;
    default: break;  // CNG: the modem sends it as it dials; NONE and DONE: nothing
  }
}

void Class1Session::SendHdlc(void* user, const std::uint8_t* msg, int len) {
  auto* self = static_cast<Class1Session*>(user);
  if (msg && len > 0)
    self->frames_.emplace_back(msg, msg + len);
  else
    self->framesEnd_ = true;
}

void Class1Session::Run(double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  while (!watch_.Done()) {
    Step();
    bool gone = false;
    const std::string bytes = port_.Read(mode_ == Mode::kTxData || mode_ == Mode::kTxFrames ? 0 : 10, gone);
    if (gone) {
      LineGone();  // the modem went away under the call
      return;
    }
    Heard(bytes);
    const Clock::time_point now = Clock::now();
    const double step = std::chrono::duration<double>(now - last).count();
    last = now;
    seconds_ += step;
    samples_ += static_cast<int>(step * 8000);
    if (samples_ >= 80) {
      t30_timer_update(t30_, samples_);
      samples_ = 0;
    }
    if (std::chrono::duration<double>(now - start).count() >= seconds) return;
  }
}

void Class1Session::Step() {
  while (completes_ > 0) {
    --completes_;
    t30_front_end_status(t30_, T30_FRONT_END_SEND_STEP_COMPLETE);
  }
  switch (mode_) {
    case Mode::kIdle:
      if (txPending_ || (rxPending_ && seconds_ - modeSince_ >= restartAfter_)) Start();
      break;
    case Mode::kStarting:
      // A receive still waiting for its carrier gives way when T.30 turns
      // to sending (its timer ran out): any byte stops the modem's wait.
      if (!startingTx_ && txPending_) Abort();
      break;
    case Mode::kRxHdlc:
      if (txPending_) Abort();
      break;
    case Mode::kRxData:
    case Mode::kRxFrames:
      if (txPending_)
        Abort();
      else if (seconds_ - heardAt_ >= kDataSilence)
        EndOfData();  // a modem that went on hook mid-page says so only in words that pass for data
      break;
    case Mode::kTxHdlc:
      if (awaiting_) break;
      if (!frames_.empty() && sentFinal_) {
        // More frames after a final one: the carrier must come up again.
        sentFinal_ = false;
        txPending_ = false;
        startingTx_ = startingHdlc_ = true;
        Command("+FTH=3");
        SetMode(Mode::kStarting);
      } else if (!frames_.empty()) {
        SendFrame();
      } else if (framesEnd_) {
        framesEnd_ = false;
        // Frames that ended without a final one still end the carrier.
        if (!sentFinal_) port_.Write(std::string{static_cast<char>(kDle), static_cast<char>(kEtx)});
        SetMode(Mode::kIdle);
        ++completes_;
      }
      break;
    case Mode::kTxData:
      SendData();
      break;
    case Mode::kTxFrames:
      SendFrames();
      break;
    case Mode::kRxEnding:
      if (seconds_ - modeSince_ >= kResultSeconds) SetMode(Mode::kIdle);  // a modem that never says
      break;
    default: break;
  }
}

void Class1Session::SetMode(Mode mode) {
  mode_ = mode;
  modeSince_ = seconds_;
  awaiting_ = false;
  dle_ = false;
}

void Class1Session::Command(const std::string& command) {
  if (Trace()) std::fprintf(stderr, "CLASS1 %.3f > %s\n", seconds_, command.c_str());
  port_.Write("AT" + command + "\r");
}

void Class1Session::Start() {
  restartAfter_ = 0;
  if (txPending_) {
    txPending_ = false;
    moreFrames_ = false;  // the far end's sequence is over: we talk
    startingTx_ = true;
    startingHdlc_ = tx_.hdlc;
    startingFrames_ = tx_.hdlc && Fast(tx_.type);
    if (tx_.type == T30_MODEM_PAUSE) {
      if (connectedTx_) {
        ++completes_;  // already on the line, sending flags
        return;
      }
      Command("+FTS=" + std::to_string(std::max(1, (tx_.bitRate > 0 ? tx_.bitRate : 75) / 10)));
      SetMode(Mode::kPause);
      return;
    }
    if (Fast(tx_.type) && !silenced_) {
      // T.30's 75 ms of silence before a page's speed, as its end of a
      // V.21 exchange is heard at the far end a little later than here.
      silenced_ = true;
      txPending_ = true;
      Command("+FTS=8");
      SetMode(Mode::kSilence);
      return;
    }
    silenced_ = false;
    sentFinal_ = false;
    if (tx_.type == T30_MODEM_V21 && connectedTx_) {
      connectedTx_ = false;
      SetMode(Mode::kTxHdlc);
      return;
    }
    connectedTx_ = false;
    const int mod = Modulation(tx_.type, tx_.bitRate, tx_.shortTrain);
    Command((tx_.hdlc && !startingFrames_ ? "+FTH=" : "+FTM=") + std::to_string(mod));
    SetMode(Mode::kStarting);
    return;
  }
  rxPending_ = false;
  startingTx_ = false;
  startingHdlc_ = rx_.hdlc || rx_.type == T30_MODEM_V21 || moreFrames_;
  startingFrames_ = rx_.hdlc && Fast(rx_.type) && !moreFrames_;
  if (moreFrames_) {
    // The rest of a V.21 sequence, whatever T.30 awaits after it.
    moreFrames_ = false;
    Command("+FRH=3");
    SetMode(Mode::kStarting);
    return;
  }
  if (rx_.type == T30_MODEM_V21 && connectedRx_) {
    connectedRx_ = false;
    ReceiveFrom();
    return;
  }
  connectedRx_ = false;
  const int mod = Modulation(rx_.type, rx_.bitRate, rx_.shortTrain);
  Command((startingHdlc_ && !startingFrames_ ? "+FRH=" : "+FRM=") + std::to_string(mod));
  SetMode(Mode::kStarting);
}

// The modem said CONNECT to a receive: its bytes follow.
void Class1Session::ReceiveFrom() {
  frame_.clear();
  skipLineEnd_ = true;  // the rest of CONNECT's line end
  if (startingFrames_) {
    SetMode(Mode::kRxFrames);
    hdlc_->StartReceiving();
  } else if (startingHdlc_) {
    SetMode(Mode::kRxHdlc);
    t30_hdlc_accept(t30_, nullptr, SIG_STATUS_CARRIER_UP, 1);
    // The modem says CONNECT on the frame's flags: T.30 waits for the frame
    // to end (T2, T4 give way to their 3 s for a frame under way) rather
    // than repeat itself over it.
    t30_hdlc_accept(t30_, nullptr, SIG_STATUS_FRAMING_OK, 1);
  } else {
    SetMode(Mode::kRxData);
    t30_non_ecm_put_bit(t30_, SIG_STATUS_CARRIER_UP);
    t30_non_ecm_put_bit(t30_, SIG_STATUS_TRAINING_SUCCEEDED);
  }
}

void Class1Session::Heard(const std::string& bytes) {
  if (!bytes.empty()) heardAt_ = seconds_;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if ((mode_ == Mode::kRxHdlc || mode_ == Mode::kRxData || mode_ == Mode::kRxFrames) && !awaiting_) {
      Data(byte);
      continue;
    }
    if (byte == '\n' || byte == '\r') {
      if (!line_.empty()) Line(line_);
      line_.clear();
    } else if (byte >= 0x20 && byte < 0x7F) {
      line_.push_back(static_cast<char>(byte));
    }
  }
  if (mode_ == Mode::kRxData && !pageData_.empty()) {
    t30_non_ecm_put_chunk(t30_, pageData_.data(), static_cast<int>(pageData_.size()));
    pageData_.clear();
  }
  if (mode_ == Mode::kRxFrames && !pageData_.empty()) {
    hdlc_->Put(pageData_.data(), static_cast<int>(pageData_.size()));
    pageData_.clear();
  }
}

void Class1Session::Data(std::uint8_t byte) {
  if (skipLineEnd_ && (byte == '\n' || byte == '\r')) return;
  skipLineEnd_ = false;
  if (dle_) {
    dle_ = false;
    if (byte == kEtx) {
      // After data the modem takes no command before its result line
      // (NO CARRIER), which ends the data for T.30.
      if (mode_ == Mode::kRxHdlc)
        EndOfData();
      else
        awaiting_ = true;
      return;
    }
    if (byte != kDle) return;  // other DLE codes carry nothing for us
  } else if (byte == kDle) {
    dle_ = true;
    return;
  }
  if (mode_ == Mode::kRxHdlc)
    frame_.push_back(byte);
  else
    pageData_.push_back(byte);
}

// The carrier ended a receive in data mode: its result line (NO CARRIER)
// is still to come, and no command may go before it.
void Class1Session::EndOfData() {
  if (mode_ == Mode::kRxHdlc) {
    awaiting_ = true;  // OK when the frame check was good, ERROR when not
    return;
  }
  const bool frames = mode_ == Mode::kRxFrames;
  if (frames && !pageData_.empty()) hdlc_->Put(pageData_.data(), static_cast<int>(pageData_.size()));
  if (!frames && !pageData_.empty()) t30_non_ecm_put_chunk(t30_, pageData_.data(), static_cast<int>(pageData_.size()));
  pageData_.clear();
  SetMode(Mode::kRxEnding);
  if (frames)
    hdlc_->CarrierDown();
  else
    t30_non_ecm_put_bit(t30_, SIG_STATUS_CARRIER_DOWN);
}

void Class1Session::FrameDone(bool ok) {
  std::vector<std::uint8_t> frame = std::move(frame_);
  frame_.clear();
  if (frame.size() >= 2) frame.resize(frame.size() - 2);  // the frame check octets
  const bool final = frame.size() >= 2 && (frame[1] & 0x10) != 0;
  SetMode(Mode::kIdle);
  // The next frame, unless T.30 turns to something else meanwhile: at V.21
  // while the sequence lasts (a page's speed may be what T.30 awaits, when
  // the far end trains again in its place).
  rxPending_ = Carrier(rx_.type);
  moreFrames_ = ok && !final;
  if (!frame.empty()) t30_hdlc_accept(t30_, frame.data(), static_cast<int>(frame.size()), ok ? 1 : 0);
  if (final || !ok) t30_hdlc_accept(t30_, nullptr, SIG_STATUS_CARRIER_DOWN, 1);
}

void Class1Session::Line(const std::string& line) {
  if (Trace()) std::fprintf(stderr, "CLASS1 %.3f < %s (mode %d)\n", seconds_, line.c_str(), static_cast<int>(mode_));
  if (line.rfind("AT", 0) == 0) return;  // the modem echoing our command
  const bool connect = line == "CONNECT", ok = line == "OK", error = line == "ERROR";
  const bool noCarrier = line == "NO CARRIER" || line == "+FCERROR";
  if (error && mode_ == Mode::kStarting && startingHdlc_ && !startingFrames_) {
    // A modem off hook always takes V.21: it hung up, as the far end did.
    LineGone();
    return;
  }
  switch (mode_) {
    case Mode::kStarting:
      if (connect) {
        if (!startingTx_) {
          ReceiveFrom();
        } else {
          SetMode(startingFrames_ ? Mode::kTxFrames : startingHdlc_ ? Mode::kTxHdlc : Mode::kTxData);
          if (startingFrames_) hdlc_->StartSending();
          sentFinal_ = false;
        }
      } else if (ok || error || noCarrier) {
        SetMode(Mode::kIdle);
        if (startingTx_) {
          ++completes_;  // nothing went out; T.30's timers take it from here
        } else if (line == "+FCERROR" && (startingFrames_ || !startingHdlc_)) {
          // The far end talks at V.21 where a page's speed was awaited (it
          // missed our answer, or we its page): hear the frame instead.
          if (!startingFrames_) t30_non_ecm_put_bit(t30_, SIG_STATUS_TRAINING_FAILED);
          startingHdlc_ = true;
          startingFrames_ = false;
          Command("+FRH=3");
          SetMode(Mode::kStarting);
        } else {
          rxPending_ = Carrier(rx_.type);
          restartAfter_ = kRestartPause;
        }
      }
      break;
    case Mode::kTxHdlc:
      if (!awaiting_) break;
      // CONNECT: the modem takes the next frame; OK: a final frame went and
      // the carrier with it.
      awaiting_ = false;
      if (!connect) sentFinal_ = true;
      ++completes_;
      break;
    case Mode::kTxEnding:
    case Mode::kPause:
      if (ok || error || noCarrier) {
        SetMode(Mode::kIdle);
        ++completes_;
      }
      break;
    case Mode::kRxHdlc:
      if (ok || error) {
        FrameDone(ok);
      } else if (noCarrier) {
        SetMode(Mode::kIdle);
        rxPending_ = Carrier(rx_.type);
        restartAfter_ = kRestartPause;
        t30_hdlc_accept(t30_, nullptr, SIG_STATUS_CARRIER_DOWN, 1);
      }
      break;
    case Mode::kRxData:
    case Mode::kRxFrames:
      if (noCarrier || ok || error) {
        EndOfData();
        SetMode(Mode::kIdle);
      }
      break;
    case Mode::kRxEnding:
    case Mode::kSilence:
      if (noCarrier || ok || error) SetMode(Mode::kIdle);
      break;
    case Mode::kAborting:
      if (ok || error || noCarrier) SetMode(Mode::kIdle);
      break;
    default: break;
  }
}

void Class1Session::SendFrame() {
  const std::vector<std::uint8_t> frame = std::move(frames_.front());
  frames_.pop_front();
  std::vector<std::uint8_t> out;
  PutStuffed(out, frame.data(), static_cast<int>(frame.size()));
  out.push_back(kDle);
  out.push_back(kEtx);
  sentFinal_ = frame.size() >= 2 && (frame[1] & 0x10) != 0;
  awaiting_ = true;
  if (!port_.Write(out)) gone_ = true;
}

void Class1Session::SendData() {
  std::uint8_t chunk[256];
  std::vector<std::uint8_t> out;
  const int n = t30_non_ecm_get_chunk(t30_, chunk, sizeof chunk);
  PutStuffed(out, chunk, n);
  const bool end = n < static_cast<int>(sizeof chunk);
  if (end) {
    out.push_back(kDle);
    out.push_back(kEtx);
    SetMode(Mode::kTxEnding);
  }
  if (!port_.Write(out, 20000)) gone_ = true;
}

// Frames at a page's speed: each loaded as T.30 hands it over, flags
// between them, and after the last the carrier's end.
void Class1Session::SendFrames() {
  if (!hdlc_->Busy() && !frames_.empty()) {
    hdlc_->Load(frames_.front());
    frames_.pop_front();
  }
  const bool ending = framesEnd_ && !hdlc_->Busy() && frames_.empty();
  bool frameDone = false;
  const std::vector<std::uint8_t> bytes = hdlc_->Take(ending ? 4 : 256, frameDone);
  if (frameDone) ++completes_;
  std::vector<std::uint8_t> out;
  PutStuffed(out, bytes.data(), static_cast<int>(bytes.size()));
  if (ending) {
    framesEnd_ = false;
    out.push_back(kDle);
    out.push_back(kEtx);
    SetMode(Mode::kTxEnding);
  }
  if (!port_.Write(out, 20000)) gone_ = true;
}

void Class1Session::Abort() {
  port_.Write(std::string(1, static_cast<char>(kCan)));
  SetMode(Mode::kAborting);
}

void Class1Session::LineGone() {
  gone_ = true;
  if (!watch_.Done()) t30_terminate(t30_);
  watch_.MarkDone();
}

void Class1Session::HangUp() {
  if (!watch_.Done()) t30_terminate(t30_);
  watch_.MarkDone();
  if (mode_ == Mode::kRxHdlc || mode_ == Mode::kRxData || mode_ == Mode::kRxFrames || mode_ == Mode::kStarting)
    port_.Write(std::string(1, static_cast<char>(kCan)));
  // Sending, the modem takes every byte as data: the data ends first, so
  // that the hang-up that follows is heard as a command.
  if (mode_ == Mode::kTxData || mode_ == Mode::kTxFrames || mode_ == Mode::kTxHdlc)
    port_.Write(std::string{static_cast<char>(kDle), static_cast<char>(kEtx)});
}

}  // namespace cas
