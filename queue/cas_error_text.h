#pragma once
// The driver's answer codes as the message log shows them.
#include <cstdint>
#include <string>

namespace queue {

// A positive code is an event handle (four hexadecimal digits); otherwise
// the text of the error, or "Error codes: " and the code in hexadecimal.
std::string CasErrorText(std::int16_t code);
// Whether a negative code is one of the driver's errors that have a text.
bool IsCasErrorCode(std::int16_t code);

}  // namespace queue
