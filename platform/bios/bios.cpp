#include "platform/bios/bios.h"

namespace bios {

namespace {

// INT 10h: 01h set cursor shape (CX), 02h set position (DH row, DL column),
// 03h get shape and position. Other video functions are the screen's.
void Video(const Devices& devices, pc::RegisterRecord& regs) {
  switch (regs.AH()) {
    case 0x01:
      devices.cursor.SetShape(regs.CX);
      break;
    case 0x02:
      devices.cursor.SetPosition({regs.DH(), regs.DL()});
      break;
    case 0x03: {
      const CursorPosition at = devices.cursor.Position();
      regs.CX = devices.cursor.Shape();
      regs.SetDH(at.row);
      regs.SetDL(at.column);
      break;
    }
    default:
      break;
  }
}

// INT 16h: 00h/10h read a key into AX; 01h/11h ZF clear and AX = the key
// when one waits (it stays), ZF set when none.
void Keyboard(const Devices& devices, pc::RegisterRecord& regs) {
  switch (regs.AH()) {
    case 0x00:
    case 0x10:
      regs.AX = devices.keys.ReadKey();
      break;
    case 0x01:
    case 0x11:
      if (const auto key = devices.keys.PeekKey()) {
        regs.AX = *key;
        regs.Flags &= static_cast<std::uint16_t>(~pc::RegisterRecord::kZero);
      } else {
        regs.Flags |= pc::RegisterRecord::kZero;
      }
      break;
    default:
      break;
  }
}

// The speaker's ports: AX = 1 starts a tone of BX hertz, AX = 0 stops it.
void SpeakerPorts(const Devices& devices, pc::RegisterRecord& regs) {
  if (regs.AX == 1 && regs.BX != 0) {
    devices.speaker.Sound(regs.BX);
  } else {
    devices.speaker.NoSound();
  }
}

}  // namespace

void InstallBios(pc::Machine& machine, const Devices& devices) {
  machine.InstallInterrupt(kVideoVector, [devices](pc::RegisterRecord& regs) { Video(devices, regs); });
  machine.InstallInterrupt(kKeyboardVector, [devices](pc::RegisterRecord& regs) { Keyboard(devices, regs); });
  machine.InstallInterrupt(kSpeakerPortVector, [devices](pc::RegisterRecord& regs) { SpeakerPorts(devices, regs); });
}

void Sound(unsigned hz) {
  pc::RegisterRecord regs;
  regs.AX = 1;
  regs.BX = static_cast<std::uint16_t>(hz > 0xFFFF ? 0xFFFF : hz);
  pc::Intr(kSpeakerPortVector, regs);
}

void NoSound() {
  pc::RegisterRecord regs;
  regs.AX = 0;
  pc::Intr(kSpeakerPortVector, regs);
}

}  // namespace bios
