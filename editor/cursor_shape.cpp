/*
 * Passes the cursor shape unchanged in CX through BIOS functions 03h (read) and 01h (set), so a
 * shape read earlier can be put back.
 */
#include "editor/cursor_shape.h"

#include "platform/pc/machine.h"

namespace editor {

namespace {
constexpr std::uint8_t kVideo = 0x10;
}

std::uint16_t GetCursorShape() {
  pc::RegisterRecord regs;
  regs.SetAH(0x03);
  pc::Intr(kVideo, regs);
  return regs.CX;
}

void SetCursorShape(std::uint16_t shape) {
  pc::RegisterRecord regs;
  regs.SetAH(0x01);
  regs.SetAL(0);
  regs.CX = shape;
  pc::Intr(kVideo, regs);
}

}  // namespace editor
