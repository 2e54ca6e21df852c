#pragma once
// The fax server's words for how a job or a try of it went, as the nearest
// CAS code; the words themselves go to the journal beside it.
#include <string_view>

#include "platform/cas/records/codes.h"

namespace cas::hylafax {

Code FailureCode(std::string_view status);

}  // namespace cas::hylafax
