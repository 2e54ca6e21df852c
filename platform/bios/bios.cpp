#include "platform/bios/bios.h"

#include <array>

namespace bios {

namespace {

// One function per AH; a number without one does nothing, as the video
// functions that are the screen's.
using Service = void (*)(const Devices&, pc::RegisterRecord&);
using ServiceTable = std::array<Service, 256>;

void Dispatch(const ServiceTable& table, const Devices& devices, pc::RegisterRecord& regs) {
  if (const Service service = table[regs.AH()]) service(devices, regs);
}

// CX: the shape.
void SetCursorShape(const Devices& devices, pc::RegisterRecord& regs) { devices.cursor.SetShape(regs.CX); }

// DH row, DL column.
void SetCursorPosition(const Devices& devices, pc::RegisterRecord& regs) {
  devices.cursor.SetPosition({regs.DH(), regs.DL()});
}

// The shape in CX, the position in DH and DL.
void GetCursor(const Devices& devices, pc::RegisterRecord& regs) {
  const CursorPosition at = devices.cursor.Position();
  regs.CX = devices.cursor.Shape();
  regs.SetDH(at.row);
  regs.SetDL(at.column);
}

// Waits for a key; it comes back in AX.
void ReadKey(const Devices& devices, pc::RegisterRecord& regs) { regs.AX = devices.keys.ReadKey(); }

// ZF clear and AX = the key when one waits (it stays), ZF set when none.
void KeyReady(const Devices& devices, pc::RegisterRecord& regs) {
  if (const auto key = devices.keys.PeekKey()) {
    regs.AX = *key;
    regs.Flags &= static_cast<std::uint16_t>(~pc::RegisterRecord::kZero);
  } else {
    regs.Flags |= pc::RegisterRecord::kZero;
  }
}

const ServiceTable& VideoServices() {
  static const ServiceTable table = [] {
    ServiceTable t{};
    t[video::kSetCursorShape] = SetCursorShape;
    t[video::kSetCursorPosition] = SetCursorPosition;
    t[video::kGetCursor] = GetCursor;
    return t;
  }();
  return table;
}

const ServiceTable& KeyboardServices() {
  static const ServiceTable table = [] {
    ServiceTable t{};
    t[keyboard::kReadKey] = t[keyboard::kReadExtendedKey] = ReadKey;
    t[keyboard::kKeyReady] = t[keyboard::kExtendedKeyReady] = KeyReady;
    return t;
  }();
  return table;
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
  machine.InstallInterrupt(kVideoVector,
                           [devices](pc::RegisterRecord& regs) { Dispatch(VideoServices(), devices, regs); });
  machine.InstallInterrupt(kKeyboardVector,
                           [devices](pc::RegisterRecord& regs) { Dispatch(KeyboardServices(), devices, regs); });
  machine.InstallInterrupt(kSpeakerPortVector, [devices](pc::RegisterRecord& regs) { SpeakerPorts(devices, regs); });
}

}  // namespace bios
