#pragma once
// The line a live T.30 call runs on, seen from our end: the simulated
// exchange (our spandsp endpoint and the remote station's) or a Class 1
// modem on a serial port. The call asks it to run on and hears what our end
// saw; dialling is the line's own business.
#include <memory>
#include <string>
#include <vector>

#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_call.h"

namespace cas {

class SerialPort;

class CallLine {
 public:
  virtual ~CallLine() = default;
  // Runs on by up to seconds of line time, less when our end saw something.
  virtual void Run(double seconds) = 0;
  // Line time since the call began, dialling included.
  virtual double Now() const = 0;
  virtual bool Done() const = 0;
  // The CAS code of how the call ended (dialling included).
  virtual Code Result() const = 0;
  // What our end saw since the last time, at call times.
  virtual std::vector<T30Moment> TakeMoments() = 0;
  virtual void HangUp() = 0;
  // The line goes dead at that line time (a simulated station that fails).
  virtual void DropAt(double) {}
  // The call is over: the far end finishes its side (so that a simulated
  // station's file is whole), the modem hangs up.
  virtual void Finish() {}
};

// Our end of a send: ours is the calling end and sends; the far end of the
// simulated exchange is station, keeping what it receives in remoteFile.
std::unique_ptr<CallLine> SimulatedSendLine(const DriverSettings& settings, const T30End& ours,
                                            const std::string& stationIdent, const std::filesystem::path& remoteFile,
                                            std::function<bool(int)> refusePage = {});
// The same on the modem of settings.modemDevice, dialling dialString.
std::unique_ptr<CallLine> ModemSendLine(const DriverSettings& settings, const T30End& ours,
                                        const std::string& dialString);
// A call ringing on the modem of port, set up for fax: ours answers (ATA)
// and receives.
std::unique_ptr<CallLine> ModemAnswerLine(const DriverSettings& settings, const T30End& ours,
                                          std::unique_ptr<SerialPort> port);
// A simulated station calling in: ours answers and receives what the
// station's end sends.
std::unique_ptr<CallLine> SimulatedAnswerLine(const DriverSettings& settings, const T30End& ours, const T30End& station);

}  // namespace cas
