/*
 * Lets the spandsp T.30 engine hold a fax call through a Class 1 modem on a serial port. The
 * engine's callbacks SetRx, SetTx and SendHdlc only note what it wants; Run repeats Step, which
 * turns those wishes into modem commands and data, then reads the port and passes the bytes to
 * Heard. Heard sorts them by mode_ into received data and reply lines, and these move mode_ on and
 * report back to the engine. The modem does one thing at a time, so Start is called only from
 * kIdle.
 */
#include "platform/cas/class1_session.h"

#include <spandsp.h>

#include <chrono>
#include <cstdio>

namespace cas {

namespace {

constexpr std::uint8_t kDle = 0x10, kEtx = 0x03, kCan = 0x18;
constexpr double kRestartPause = 0.1;  // seconds before a receive that found nothing is tried again

bool Fast(int type) { return type == T30_MODEM_V27TER || type == T30_MODEM_V29 || type == T30_MODEM_V17; }
bool Carrier(int type) { return type == T30_MODEM_V21 || Fast(type); }

// The modulation number T.31 gives a modem at a speed.
int Modulation(int type, int bitRate, bool shortTrain) {
  // A speed between two steps takes the lower one: V.17 at 9600 gives 97, or 98 with short
  // training, and at 7200 it gives 73 or 74. V.21 falls to the default, 3.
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

bool Trace() {
  static const bool trace = std::getenv("FAX_T30_LOG") != nullptr;
  return trace;
}

}  // namespace

Class1Session::Class1Session(SerialPort& port, bool calling, const T30End& end)
    : port_(port), watch_([this] { return seconds_; }) {
  // The callbacks get this as their user pointer, so the session must keep its address while t30_
  // lives.
  t30_ = t30_init(nullptr, calling ? 1 : 0, SetRx, this, SetTx, this, SendHdlc, this);
  if (!t30_) return;
  ready_ = watch_.SetUp(t30_, end, calling ? "modem caller" : "modem answerer");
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

// T.30 calls this from within its own code, so completed steps are only counted here and Step
// reports them later.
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
  // Time is counted only inside Run: between two calls seconds_ and T.30's timers stand still.
  Clock::time_point last = start;
  while (!watch_.Done()) {
    Step();
    bool gone = false;
    const std::string bytes = port_.Read(mode_ == Mode::kTxData ? 0 : 10, gone);
    if (gone) {
      // The line is dead: the modem went away under the call.
      gone_ = true;
      t30_terminate(t30_);
      watch_.MarkDone();
      return;
    }
    Heard(bytes);
    const Clock::time_point now = Clock::now();
    const double step = std::chrono::duration<double>(now - last).count();
    last = now;
    seconds_ += step;
    // T.30 counts time in samples at 8000 a second: a step of 10 ms gives 80, the least passed on
    // at once.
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
    // Counted down before the report, because T.30 may call SetTx from within it and so add
    // another step; the loop then takes that one too.
    --completes_;
    t30_front_end_status(t30_, T30_FRONT_END_SEND_STEP_COMPLETE);
  }
  switch (mode_) {
    case Mode::kIdle:
      // Sending goes first and does not wait; a receive that found nothing waits out restartAfter_
      // from the moment the mode became idle.
      if (txPending_ || (rxPending_ && seconds_ - modeSince_ >= restartAfter_)) Start();
      break;
    case Mode::kStarting:
      break;
    case Mode::kRxHdlc:
    case Mode::kRxData:
      // The receive must be cancelled before anything can be sent; txPending_ stays set, and Start
      // takes it up once the modem has answered and the mode is idle.
      if (txPending_) Abort();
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
    default: break;
  }
}

void Class1Session::SetMode(Mode mode) {
  mode_ = mode;
  modeSince_ = seconds_;
  // A pending reply or half a DLE pair belongs to the mode being left. awaiting_ must therefore be
  // set after SetMode, not before it.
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
    startingTx_ = true;
    startingHdlc_ = tx_.hdlc;
    if (tx_.type == T30_MODEM_PAUSE) {
      if (connectedTx_) {
        ++completes_;  // already on the line, sending flags
        return;
      }
      // For a pause bitRate holds its length in milliseconds, while +FTS counts hundredths of a
      // second: 75, also used when no length is given, becomes 7, and 1 to 9 become 1.
      Command("+FTS=" + std::to_string(std::max(1, (tx_.bitRate > 0 ? tx_.bitRate : 75) / 10)));
      SetMode(Mode::kPause);
      return;
    }
    sentFinal_ = false;
    // The carrier is still up from answering, so the first V.21 frames need no +FTH=3. A transmit
    // on another carrier gives this up.
    if (tx_.type == T30_MODEM_V21 && connectedTx_) {
      connectedTx_ = false;
      SetMode(Mode::kTxHdlc);
      return;
    }
    connectedTx_ = false;
    const int mod = Modulation(tx_.type, tx_.bitRate, tx_.shortTrain);
    Command((tx_.hdlc ? "+FTH=" : "+FTM=") + std::to_string(mod));
    SetMode(Mode::kStarting);
    return;
  }
  rxPending_ = false;
  startingTx_ = false;
  startingHdlc_ = rx_.hdlc || rx_.type == T30_MODEM_V21;
  if (rx_.type == T30_MODEM_V21 && connectedRx_) {
    connectedRx_ = false;
    ReceiveFrom();
    return;
  }
  connectedRx_ = false;
  const int mod = Modulation(rx_.type, rx_.bitRate, rx_.shortTrain);
  Command((startingHdlc_ ? "+FRH=" : "+FRM=") + std::to_string(mod));
  SetMode(Mode::kStarting);
}

// The modem said CONNECT to a receive: its bytes follow.
void Class1Session::ReceiveFrom() {
  frame_.clear();
  skipLineEnd_ = true;  // the rest of CONNECT's line end
  if (startingHdlc_) {
    SetMode(Mode::kRxHdlc);
    t30_hdlc_accept(t30_, nullptr, SIG_STATUS_CARRIER_UP, 1);
  } else {
    SetMode(Mode::kRxData);
    t30_non_ecm_put_bit(t30_, SIG_STATUS_CARRIER_UP);
    t30_non_ecm_put_bit(t30_, SIG_STATUS_TRAINING_SUCCEEDED);
  }
}

void Class1Session::Heard(const std::string& bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Tested anew for every byte, as Line may change the mode in the middle of a read: after
    // CONNECT and its CR, the rest of the same read is already data.
    if ((mode_ == Mode::kRxHdlc || mode_ == Mode::kRxData) && !awaiting_) {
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
}

void Class1Session::Data(std::uint8_t byte) {
  if (skipLineEnd_ && (byte == '\n' || byte == '\r')) return;
  skipLineEnd_ = false;
  // dle_ outlives the read, so a pair split over two reads is still joined. The bytes 41 10 10 42
  // 10 03 give 41 10 42 and then the end.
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

void Class1Session::EndOfData() {
  if (mode_ == Mode::kRxHdlc) {
    awaiting_ = true;  // OK when the frame check was good, ERROR when not
    return;
  }
  // Heard may not have handed over what came in this read, and T.30 must have it before it hears
  // that the carrier is gone.
  if (!pageData_.empty()) t30_non_ecm_put_chunk(t30_, pageData_.data(), static_cast<int>(pageData_.size()));
  pageData_.clear();
  SetMode(Mode::kIdle);
  t30_non_ecm_put_bit(t30_, SIG_STATUS_CARRIER_DOWN);
}

void Class1Session::FrameDone(bool ok) {
  std::vector<std::uint8_t> frame = std::move(frame_);
  frame_.clear();
  if (frame.size() >= 2) frame.resize(frame.size() - 2);  // the frame check octets
  // Bit 0x10 of the second octet marks the last frame: 0x13 has it, 0x03 does not.
  const bool final = frame.size() >= 2 && (frame[1] & 0x10) != 0;
  SetMode(Mode::kIdle);
  // The next frame, unless T.30 turns to something else meanwhile.
  rxPending_ = Carrier(rx_.type);
  // Comes after rxPending_ is set, as T.30 may call SetRx or SetTx from here and its choice must
  // stand.
  if (!frame.empty()) t30_hdlc_accept(t30_, frame.data(), static_cast<int>(frame.size()), ok ? 1 : 0);
  if (final || !ok) t30_hdlc_accept(t30_, nullptr, SIG_STATUS_CARRIER_DOWN, 1);
}

void Class1Session::Line(const std::string& line) {
  if (Trace()) std::fprintf(stderr, "CLASS1 %.3f < %s (mode %d)\n", seconds_, line.c_str(), static_cast<int>(mode_));
  if (line.rfind("AT", 0) == 0) return;  // the modem echoing our command
  const bool connect = line == "CONNECT", ok = line == "OK", error = line == "ERROR";
  const bool noCarrier = line == "NO CARRIER" || line == "+FCERROR";
  switch (mode_) {
    case Mode::kStarting:
      if (connect) {
        if (!startingTx_) {
          ReceiveFrom();
        } else {
          SetMode(startingHdlc_ ? Mode::kTxHdlc : Mode::kTxData);
          sentFinal_ = false;
        }
      } else if (ok || error || noCarrier) {
        SetMode(Mode::kIdle);
        if (startingTx_) {
          ++completes_;  // nothing went out; T.30's timers take it from here
        } else {
          rxPending_ = Carrier(rx_.type);
          restartAfter_ = kRestartPause;
          // +FCERROR tells of another carrier than the one asked for; for page data T.30 hears of
          // it as failed training, with the receive already marked to be tried again.
          if (line == "+FCERROR" && !startingHdlc_) t30_non_ecm_put_bit(t30_, SIG_STATUS_TRAINING_FAILED);
        }
      }
      break;
    case Mode::kTxHdlc:
      if (!awaiting_) break;
      // CONNECT: the modem takes the next frame; OK: a final frame went and
      // the carrier with it.
      awaiting_ = false;
      // Any reply but CONNECT counts as the carrier gone, so a further frame makes Step raise it
      // anew with +FTH=3.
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
      // Heard passes lines here only once DLE ETX has set awaiting_; before that, all bytes are
      // frame data.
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
      if (noCarrier || ok || error) EndOfData();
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
  // The octets FF 13 10 go out as FF 13 10 10 10 03, so a DLE inside the frame cannot be read as
  // its end.
  for (std::uint8_t b : frame) {
    out.push_back(b);
    if (b == kDle) out.push_back(kDle);
  }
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
  for (int i = 0; i < n; ++i) {
    out.push_back(chunk[i]);
    if (chunk[i] == kDle) out.push_back(kDle);
  }
  // A short chunk, also one of 0 bytes, is the end of the page: 512 bytes take two full chunks and
  // a third, empty one that sends DLE ETX.
  const bool end = n < static_cast<int>(sizeof chunk);
  if (end) {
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

void Class1Session::HangUp() {
  if (!watch_.Done()) t30_terminate(t30_);
  watch_.MarkDone();
  // CAN makes the modem drop a receive, running or still starting, so that it takes commands
  // again.
  if (mode_ == Mode::kRxHdlc || mode_ == Mode::kRxData || mode_ == Mode::kStarting)
    port_.Write(std::string(1, static_cast<char>(kCan)));
}

}  // namespace cas
