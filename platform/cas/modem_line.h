#pragma once
// The modem line's own rules: what of a CAS dial string the modem dials,
// and a look at the modem at boot.
#include <string>

#include "platform/cas/settings.h"

namespace cas {

// Whether the modem of the settings is there, free and answers AT: empty
// when it is (or when the line is the simulated one), else one line for the
// boot message.
std::string CheckModem(const DriverSettings& settings);

// ATD's argument: the prefix and the dial string, keeping digits, tone (T)
// and pulse (P) dialling, pauses (,), waits for the dial tone (W), * # and
// flash (!) and quiet answer (@); everything else (blanks, dashes, brackets)
// is left out.
std::string DialCommand(const std::string& prefix, const std::string& dialString);

}  // namespace cas
