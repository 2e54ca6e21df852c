#pragma once
// The modem line's own rules: what of a CAS dial string the modem dials,
// a look at the modem at boot, and the watch that answers calls.
#include <memory>
#include <string>

#include "platform/cas/engine/call_runner.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_call.h"

namespace cas {

class SerialPort;

// Whether the modem of the settings is there, free and answers AT: empty
// when it is (or when the line is the simulated one), else one line for the
// boot message.
std::string CheckModem(const DriverSettings& settings);

// ATD's argument: the prefix and the dial string, keeping digits, tone (T)
// and pulse (P) dialling, pauses (,), waits for the dial tone (W), * # and
// flash (!) and quiet answer (@); everything else (blanks, dashes, brackets)
// is left out.
std::string DialCommand(const std::string& prefix, const std::string& dialString);

// Holds the modem of the settings, set up for fax, while the line is idle,
// counts its RINGs and answers after answer-rings of them.
std::unique_ptr<LineWatch> WatchModemRings(const DriverSettings& settings, LineSink& sink, const LineHooks& hooks = {});

// A call ringing on the modem of port: answered, and received into the
// receive queue as a simulated station's fax is; callerNumber as the modem
// heard it (caller ID), or empty.
std::unique_ptr<LiveCall> MakeModemReceiveCall(LineSink& sink, const DriverSettings& settings,
                                               std::unique_ptr<SerialPort> port, const std::string& callerNumber,
                                               const LineHooks& hooks = {});

}  // namespace cas
