#pragma once
// Calls on a Class 1 fax modem as the carrier of our T.30 end: the port
// opened, the modem set up (modem-init, +FCLASS=1), the number dialled,
// then T.30 over Class 1; or a call that rang in answered (ATA) on the port
// the ring watch holds.
#include <memory>
#include <string>

#include "platform/cas/lines/modem/serial_port.h"
#include "platform/cas/settings/settings.h"
#include "platform/cas/t30/t30_carrier.h"

namespace cas {

// Our end dials dialString on the modem of the settings.
std::unique_ptr<T30Carrier> DialModem(const DriverSettings& settings, const T30End& ours, const std::string& dialString);
// A call ringing on the modem of port, set up for fax: ours answers and
// receives.
std::unique_ptr<T30Carrier> AnswerModem(const DriverSettings& settings, const T30End& ours,
                                        std::unique_ptr<SerialPort> port);

// ATD's argument: the prefix and the dial string, keeping digits, tone (T)
// and pulse (P) dialling, pauses (,), waits for the dial tone (W), * # and
// flash (!) and quiet answer (@); everything else (blanks, dashes, brackets)
// is left out.
std::string DialCommand(const std::string& prefix, const std::string& dialString);

}  // namespace cas
