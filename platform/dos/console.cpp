/*
 * Hands out scripted input one byte at a time, as 0 to 255 or -1 once the queue is empty, and
 * gives up the captured output, leaving none behind.
 */
#include "platform/dos/console.h"

namespace dos {

int BufferConsole::ReadChar() {
  if (input_.empty()) return -1;
  const auto c = static_cast<unsigned char>(input_.front());
  input_.pop_front();
  return c;
}

std::string BufferConsole::TakeOutput() {
  std::string out;
  out.swap(output_);
  return out;
}

}  // namespace dos
