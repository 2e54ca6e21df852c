#pragma once
// The BIOS services the programs use: INT 10h cursor shape and position,
// INT 16h keyboard, and the speaker. The speaker has no interrupt on a PC
// (programs drive timer channel 2 and port 61h); here its ports are a
// private vector that Sound and NoSound call. The programs' side of these
// calls is bios_calls.h.
#include <cstdint>

#include "platform/bios/cursor.h"
#include "platform/bios/keyboard.h"
#include "platform/bios/speaker.h"
#include "platform/pc/machine.h"

namespace bios {

inline constexpr std::uint8_t kVideoVector = 0x10;
inline constexpr std::uint8_t kKeyboardVector = 0x16;
inline constexpr std::uint8_t kSpeakerPortVector = 0xF1;

// The functions of INT 10h and INT 16h, by the number a caller puts in AH.
namespace video {
inline constexpr std::uint8_t kSetCursorShape = 0x01, kSetCursorPosition = 0x02, kGetCursor = 0x03;
}  // namespace video
namespace keyboard {
inline constexpr std::uint8_t kReadKey = 0x00, kKeyReady = 0x01, kReadExtendedKey = 0x10, kExtendedKeyReady = 0x11;
}  // namespace keyboard

// The devices must outlive the machine's use of them.
struct Devices {
  CursorState& cursor;
  KeySource& keys;
  Speaker& speaker;
};

// Points vectors 10h, 16h and the speaker's at the handlers.
void InstallBios(pc::Machine& machine, const Devices& devices);

}  // namespace bios
