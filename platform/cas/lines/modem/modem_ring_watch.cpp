#include "platform/cas/lines/modem/modem_ring_watch.h"

#include <chrono>
#include <utility>

#include "platform/cas/lines/modem/modem_carrier.h"
#include "platform/cas/lines/modem/serial_port.h"
#include "platform/cas/t30/line_thread.h"
#include "platform/cas/t30/t30_fax_call.h"

namespace cas {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSetUpWait = std::chrono::seconds(3);  // for the OK to a set-up command
constexpr auto kRingGap = std::chrono::seconds(10);   // rings further apart: the caller gave up
constexpr auto kRetry = std::chrono::seconds(10);     // a modem that failed is looked at again
constexpr int kDrainMs = 1000;                        // a set-up answer still to come, on release

// The caller's number from a caller ID line ("NMBR = 0201234567"); the
// modem's words for a withheld one ("P", "O") give nothing.
std::string CallerNumber(const std::string& line) {
  std::string number;
  for (const char c : line.substr(line.find('=') + 1))
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#') number.push_back(c);
  return number.substr(0, 40);
}

class ModemRingWatch : public RingWatch {
 public:
  ModemRingWatch(const DriverSettings& settings, std::filesystem::path folder, LineHooks hooks)
      : settings_(settings), folder_(std::move(folder)), hooks_(std::move(hooks)) {}

  IncomingCall Answer() override;
  bool Ringing() const override { return rings_ > 0; }
  void Release() override;

 private:
  enum class Stage { kClosed, kInit, kClass, kListening };
  void Open(Clock::time_point now);
  void Close(Clock::time_point retryAt);
  // A line the modem said; false when it ended the watch's hold of the modem.
  bool Heard(const std::string& line, Clock::time_point now);
  void Ask(const std::string& command, Stage stage, Clock::time_point now);

  DriverSettings settings_;
  std::filesystem::path folder_;
  LineHooks hooks_;
  std::unique_ptr<SerialPort> port_;
  Stage stage_ = Stage::kClosed;
  Clock::time_point asked_{}, lastRing_{}, retryAt_{};
  std::string heard_, number_;
  int rings_ = 0;
};

void ModemRingWatch::Open(Clock::time_point now) {
  if (now < retryAt_) return;
  auto port = std::make_unique<SerialPort>();
  std::string why;  // told at boot, and by each send the modem fails
  if (port->Open(settings_.line.device, settings_.serialSpeed, why) != kOk) {
    retryAt_ = now + kRetry;
    return;
  }
  port_ = std::move(port);
  heard_.clear();
  Ask(settings_.modemInit, Stage::kInit, now);
}

void ModemRingWatch::Close(Clock::time_point retryAt) {
  port_.reset();
  stage_ = Stage::kClosed;
  retryAt_ = retryAt;
  rings_ = 0;
  number_.clear();
  heard_.clear();
}

void ModemRingWatch::Ask(const std::string& command, Stage stage, Clock::time_point now) {
  if (!port_->Write(command + "\r")) {
    Close(now + kRetry);
    return;
  }
  stage_ = stage;
  asked_ = now;
}

bool ModemRingWatch::Heard(const std::string& line, Clock::time_point now) {
  const bool ok = line == "OK", error = line == "ERROR";
  switch (stage_) {
    case Stage::kInit:
    case Stage::kClass:
      if (error) {
        Close(now + kRetry);  // no Class 1 fax modem, or an init it does not take
        return false;
      }
      if (ok && stage_ == Stage::kInit)
        Ask("AT+FCLASS=1", Stage::kClass, now);
      else if (ok)
        stage_ = Stage::kListening;
      break;
    case Stage::kListening:
      if (line == "RING") {
        ++rings_;
        lastRing_ = now;
      } else if (line.rfind("NMBR", 0) == 0) {
        number_ = CallerNumber(line);
      }
      break;
    case Stage::kClosed: break;
  }
  return stage_ != Stage::kClosed;
}

IncomingCall ModemRingWatch::Answer() {
  const Clock::time_point now = Clock::now();
  if (stage_ == Stage::kClosed) {
    Open(now);
    return {};
  }
  bool gone = false;
  heard_ += port_->Read(0, gone);
  if (gone) {
    Close(now + kRetry);
    return {};
  }
  for (std::size_t end; (end = heard_.find_first_of("\r\n")) != std::string::npos;) {
    const std::string line = heard_.substr(0, end);
    heard_.erase(0, end + 1);
    if (!line.empty() && !Heard(line, now)) return {};
  }
  if (stage_ != Stage::kListening && now - asked_ > kSetUpWait) {
    Close(now + kRetry);
    return {};
  }
  if (rings_ > 0 && now - lastRing_ > kRingGap) {
    rings_ = 0;
    number_.clear();
  }
  if (stage_ != Stage::kListening || rings_ < settings_.answerRings) return {};
  // The call's T.30 runs on a thread of its own, so that the queue's writes
  // never keep the modem waiting for an answer T.30 owes it.
  auto port = std::make_shared<std::unique_ptr<SerialPort>>(std::move(port_));
  auto carrier = [settings = settings_, port](const T30End& ours) {
    return OnOwnThread(AnswerModem(settings, ours, std::move(*port)));
  };
  T30End ours = OurEnd(settings_);
  ours.refusePage = hooks_.refusePage;
  IncomingCall answered{
      T30ReceivingCall(std::move(ours), LineFile(folder_, 'C', NextLineSerial()), std::move(carrier), true), number_};
  Close(now);
  return answered;
}

void ModemRingWatch::Release() {
  // An answer to a set-up command that came after the send's own commands
  // would be taken for theirs.
  for (const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kDrainMs);
       port_ && stage_ != Stage::kListening && Clock::now() < until;) {
    bool gone = false;
    heard_ += port_->Read(50, gone);
    if (gone || heard_.find("OK") != std::string::npos || heard_.find("ERROR") != std::string::npos) break;
  }
  Close(Clock::now());
}

}  // namespace

std::unique_ptr<RingWatch> WatchModemRings(const DriverSettings& settings, const std::filesystem::path& folder,
                                           const LineHooks& hooks) {
  return std::make_unique<ModemRingWatch>(settings, folder, hooks);
}

}  // namespace cas
