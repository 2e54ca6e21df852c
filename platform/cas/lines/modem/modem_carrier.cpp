/*
 * Carries one fax call over a serial modem, driven by Run as a chain of stages. A dialled call
 * opens the port, sends the init string, asks for Class 1 and dials; an answered one begins at ATA
 * on a port handed in. On CONNECT the port is lent to a Class1Session, which runs T.30 from there.
 * Failures outside the session land in code_, which ends the loop and takes precedence over the
 * session's own result.
 */
#include "platform/cas/lines/modem/modem_carrier.h"

#include <cctype>
#include <chrono>
#include <optional>
#include <utility>
#include <cstdio>
#include <cstdlib>

#include "platform/cas/lines/modem/class1_session.h"
#include "platform/text/upper_case.h"

namespace cas {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kCommandSeconds = 3;
constexpr double kDialSeconds = 90;  // a modem gives up on its own well before
constexpr double kAnswerSeconds = 30;  // answer tone and the first frames; a modem gives up sooner

// The CAS code of how a dial ended, from the modem's answer to ATD.
Code DialCode(const std::string& answer) {
  // Run also comes here for a failed ATA, but turns TIMEOUT into a code itself beforehand.
  if (answer == "BUSY") return kDialRetries;
  if (answer == "NO ANSWER" || answer == "NO CARRIER") return kCantGetThrough;
  if (answer == "NO DIALTONE" || answer == "NO DIAL TONE") return kLineDead;
  return kBadPhoneNumber;  // ERROR: the modem would not dial it
}

class ModemCarrier : public T30Carrier {
 public:
  ModemCarrier(const DriverSettings& settings, const T30End& ours, std::string dial)
      : settings_(settings), ours_(ours), dial_(std::move(dial)), start_(Clock::now()),
        port_(std::make_unique<SerialPort>()) {}
  // Answers on a port whose modem is set up and ringing.
  ModemCarrier(const DriverSettings& settings, const T30End& ours, std::unique_ptr<SerialPort> port)
      : settings_(settings), ours_(ours), start_(Clock::now()), port_(std::move(port)), stage_(Stage::kAnswer) {}
  ~ModemCarrier() override { Finish(); }

  void Run(double seconds) override;
  double Now() const override { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  bool Done() const override { return code_ != kOk || (session_ && session_->Done()); }
  // Without a session or a failure the call has not got through yet, and reads as a dead line.
  Code Result() const override { return code_ != kOk ? code_ : session_ ? session_->Result() : kLineDead; }
  std::vector<T30Moment> TakeMoments() override { return session_ ? session_->TakeMoments() : std::vector<T30Moment>{}; }
  void HangUp() override {
    // The session goes first: it ends data mode or a pending receive, so that the ATH from Finish
    // is heard as a command.
    if (session_) session_->HangUp();
    Finish();
  }
  void Finish() override {
    // A closed port makes this a no-op, so the destructor can follow HangUp without a second ATH.
    if (!port_->IsOpen()) return;
    port_->Write("ATH\r");
    bool gone = false;
    port_->Read(200, gone);
    port_->Close();
  }

 private:
  enum class Stage { kOpen, kInit, kClass, kDial, kAnswer, kAnswering, kCall };
  // The modem's answer to the last command, once it came: a result line.
  std::optional<std::string> Answer(double timeout);

  DriverSettings settings_;
  T30End ours_;
  std::string dial_;
  Clock::time_point start_, asked_;
  std::unique_ptr<SerialPort> port_;
  Stage stage_ = Stage::kOpen;
  std::string heard_;
  Code code_ = kOk;
  // Declared after port_ and so destroyed before it: the session holds a reference to that port.
  std::unique_ptr<Class1Session> session_;
};

// Empty means either nothing yet or a port that went away; the latter sets code_, which stops Run.
// Echoes and blank lines are dropped: "AT\r\r\nOK\r\n" yields OK and leaves "\n" for the next call
// to discard.
std::optional<std::string> ModemCarrier::Answer(double timeout) {
  bool gone = false;
  heard_ += port_->Read(10, gone);
  if (gone) {
    code_ = kLineDead;
    return std::nullopt;
  }
  for (std::size_t end; (end = heard_.find_first_of("\r\n")) != std::string::npos;) {
    const std::string line = heard_.substr(0, end);
    heard_.erase(0, end + 1);
    if (std::getenv("FAX_T30_LOG")) std::fprintf(stderr, "MODEM < %s\n", line.c_str());
    if (line == "OK" || line == "CONNECT" || line == "ERROR" || line == "BUSY" || line == "NO ANSWER" ||
        line == "NO CARRIER" || line == "NO DIALTONE" || line == "NO DIAL TONE")
      return line;
  }
  // Not a modem's word. Lines already received are looked at first, so an answer that is in still
  // counts after the deadline.
  if (std::chrono::duration<double>(Clock::now() - asked_).count() > timeout) return std::string("TIMEOUT");
  return std::nullopt;
}

void ModemCarrier::Run(double seconds) {
  // Stage, heard_ and asked_ outlive this call, so a dial may span many short Runs while its 90
  // seconds still count from ATD.
  const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (code_ == kOk && Clock::now() < until) {
    if (stage_ == Stage::kCall) {
      session_->Run(std::chrono::duration<double>(until - Clock::now()).count());
      return;
    }
    if (stage_ == Stage::kOpen) {
      std::string why;
      code_ = port_->Open(settings_.line.device, settings_.serialSpeed, why);
      if (code_ != kOk) return;
      port_->Write(settings_.modemInit + "\r");
      asked_ = Clock::now();
      stage_ = Stage::kInit;
      continue;
    }
    if (stage_ == Stage::kAnswer) {
      if (!port_->Write("ATA\r")) code_ = kLineDead;
      asked_ = Clock::now();
      stage_ = Stage::kAnswering;
      continue;
    }
    const std::optional<std::string> answer = Answer(stage_ == Stage::kDial        ? kDialSeconds
                                                     : stage_ == Stage::kAnswering ? kAnswerSeconds
                                                                                   : kCommandSeconds);
    if (!answer) continue;
    if (stage_ == Stage::kInit || stage_ == Stage::kClass) {
      if (*answer != "OK") {
        code_ = kBoardTimeout;  // a modem that does not answer AT, or no fax modem
        return;
      }
      // The OK to the init string leads to the class command, and the OK to that leads to the
      // dial.
      port_->Write(stage_ == Stage::kInit ? "AT+FCLASS=1\r" : "ATD" + DialCommand(settings_.dialPrefix, dial_) + "\r");
      asked_ = Clock::now();
      stage_ = stage_ == Stage::kInit ? Stage::kClass : Stage::kDial;
      continue;
    }
    if (*answer != "CONNECT") {
      code_ = *answer == "TIMEOUT" ? kCantGetThrough : DialCode(*answer);
      return;
    }
    session_ = std::make_unique<Class1Session>(*port_, stage_ == Stage::kDial, ours_);
    if (!session_->Ready()) {
      code_ = kAccessDenied;
      return;
    }
    // What followed CONNECT in the same read may already be the far end's first frame; it must
    // reach the session before its first Run.
    session_->Feed(std::exchange(heard_, {}));
    stage_ = Stage::kCall;
  }
}

}  // namespace

// Characters outside this set vanish, a carriage return included, so nothing ends the command
// early: "9," with "(555) 010-0199" gives "9,5550100199".
std::string DialCommand(const std::string& prefix, const std::string& dialString) {
  std::string out;
  for (const char c : prefix + dialString) {
    const char upper = text::UpperCase(c);
    if ((upper >= '0' && upper <= '9') || upper == 'T' || upper == 'P' || upper == ',' || upper == 'W' || upper == '*' ||
        upper == '#' || upper == '!' || upper == '@')
      out.push_back(upper);
  }
  return out;
}

// Nothing is opened or dialled until the first Run.
std::unique_ptr<T30Carrier> DialModem(const DriverSettings& settings, const T30End& ours, const std::string& dialString) {
  return std::make_unique<ModemCarrier>(settings, ours, dialString);
}

std::unique_ptr<T30Carrier> AnswerModem(const DriverSettings& settings, const T30End& ours,
                                        std::unique_ptr<SerialPort> port) {
  return std::make_unique<ModemCarrier>(settings, ours, std::move(port));
}

}  // namespace cas
