/*
 * Wraps BIOS services in functions that load a register record, raise the interrupt and pick the
 * answer, if there is one, out of the record that comes back.
 */
#include "platform/bios/bios_calls.h"

#include "platform/bios/bios.h"

namespace bios {

namespace {

pc::RegisterRecord Call(std::uint8_t vector, std::uint8_t function, pc::RegisterRecord regs = {}) {
  regs.SetAH(function);
  pc::Intr(vector, regs);
  return regs;
}

}  // namespace

std::uint16_t GetCursorShape() { return Call(kVideoVector, video::kGetCursor).CX; }

void SetCursorShape(std::uint16_t shape) {
  pc::RegisterRecord regs;
  regs.CX = shape;
  Call(kVideoVector, video::kSetCursorShape, regs);
}

// The zero flag comes back clear when a key waits.
bool KeyWaiting() { return (Call(kKeyboardVector, keyboard::kKeyReady).Flags & pc::RegisterRecord::kZero) == 0; }

std::uint16_t TakeKey() { return Call(kKeyboardVector, keyboard::kReadKey).AX; }

void Sound(unsigned hz) {
  pc::RegisterRecord regs;
  regs.AX = 1;
  // BX holds 16 bits, so 70000 goes out as 65535 and does not wrap to 4464; 0 makes the handler
  // stop the tone.
  regs.BX = static_cast<std::uint16_t>(hz > 0xFFFF ? 0xFFFF : hz);
  pc::Intr(kSpeakerPortVector, regs);
}

void NoSound() {
  pc::RegisterRecord regs;
  regs.AX = 0;
  pc::Intr(kSpeakerPortVector, regs);
}

}  // namespace bios
