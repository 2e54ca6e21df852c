#pragma once
// The BIOS services the programs use: INT 10h cursor shape and position,
// INT 16h keyboard, and the speaker. The speaker has no interrupt on a PC
// (programs drive timer channel 2 and port 61h); here its ports are a
// private vector that Sound and NoSound call.
#include <cstdint>

#include "platform/bios/cursor.h"
#include "platform/bios/keyboard.h"
#include "platform/bios/speaker.h"
#include "platform/pc/machine.h"

namespace bios {

inline constexpr std::uint8_t kVideoVector = 0x10;
inline constexpr std::uint8_t kKeyboardVector = 0x16;
inline constexpr std::uint8_t kSpeakerPortVector = 0xF1;

// The devices must outlive the machine's use of them.
struct Devices {
  CursorState& cursor;
  KeySource& keys;
  Speaker& speaker;
};

// Points vectors 10h, 16h and the speaker's at the handlers.
void InstallBios(pc::Machine& machine, const Devices& devices);

// For the programs (the runtime's Crt unit did this): a tone until NoSound.
void Sound(unsigned hz);
void NoSound();

}  // namespace bios
