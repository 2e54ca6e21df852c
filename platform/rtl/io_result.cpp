/*
 * Keeps one pending error code in the current program's context; reading it through IOResult hands
 * it out once and leaves zero.
 */
#include "platform/rtl/io_result.h"

#include "platform/pc/machine.h"

namespace rtl {

std::uint16_t IOResult() {
  pc::ProgramContext& program = pc::CurrentProgram();
  const std::uint16_t code = program.ioResult;
  program.ioResult = 0;
  return code;
}

bool IoErrorPending() { return pc::CurrentProgram().ioResult != 0; }

void SetIoError(std::uint16_t code) { pc::CurrentProgram().ioResult = code; }

}  // namespace rtl
