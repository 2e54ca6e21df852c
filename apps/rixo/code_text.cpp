/*
 * Gives kDiskFull words of its own and passes other codes to CasErrorText.
 */
#include "apps/rixo/code_text.h"

#include "queue/cas_error_text.h"

namespace rixo {

std::string CodeText(cas::Code code) {
  if (code == cas::kDiskFull) return "Disk full";
  return queue::CasErrorText(code);
}

}  // namespace rixo
