#pragma once
// The modem line's own rules: what of a CAS dial string the modem dials.
#include <string>

namespace cas {

// ATD's argument: the prefix and the dial string, keeping digits, tone (T)
// and pulse (P) dialling, pauses (,), waits for the dial tone (W), * # and
// flash (!) and quiet answer (@); everything else (blanks, dashes, brackets)
// is left out.
std::string DialCommand(const std::string& prefix, const std::string& dialString);

}  // namespace cas
