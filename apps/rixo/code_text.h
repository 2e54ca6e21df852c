#pragma once
// The host's words for the driver's codes: the CAS error texts, and words
// of its own for the codes the CAS table has none for.
#include <string>

#include "platform/cas/records/codes.h"

namespace rixo {

std::string CodeText(cas::Code code);

}  // namespace rixo
