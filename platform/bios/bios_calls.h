#pragma once
// The BIOS as the programs call it, through its interrupts: the cursor
// shape (INT 10h), the keyboard buffer (INT 16h) and the speaker (the
// runtime's Crt unit did the last two).
#include <cstdint>

#include "platform/bios/cursor.h"

namespace bios {

// Start line in the high byte, end line in the low; bit 13 hides it
// (kHiddenCursor).
std::uint16_t GetCursorShape();
void SetCursorShape(std::uint16_t shape);

// Whether a key waits in the buffer; it stays there.
bool KeyWaiting();
// Takes the next key from the buffer (waits for one): scan code in the
// high byte, character in the low.
std::uint16_t TakeKey();

// A tone until NoSound.
void Sound(unsigned hz);
void NoSound();

}  // namespace bios
