#include "editor/dos_file.h"

#include <algorithm>
#include <string>

#include "platform/pc/machine.h"

namespace editor::dosfile {

namespace {

constexpr std::uint8_t kDos = 0x21;
// Layout of the transfer buffer: two names, then the data.
constexpr std::uint16_t kFirstName = 0x0000;
constexpr std::uint16_t kSecondName = 0x0100;
constexpr std::uint16_t kData = 0x0200;
constexpr std::size_t kMaxData = 0x8000;
constexpr std::size_t kMaxName = 0xFF;

std::uint16_t Transfer() { return pc::CurrentProgram().transferSegment; }

void PutName(std::uint16_t offset, std::string_view name) {
  pc::Machine::Current().Memory().WriteZ(Transfer(), offset, name.substr(0, kMaxName));
}

Answer Call(pc::RegisterRecord& regs) {
  pc::Intr(kDos, regs);
  return Answer{!regs.Carry(), regs.AX};
}

Answer NameCall(std::uint8_t function, std::uint8_t al, std::string_view name) {
  PutName(kFirstName, name);
  pc::RegisterRecord regs;
  regs.SetAH(function);
  regs.SetAL(al);
  regs.DS = Transfer();
  regs.DX = kFirstName;
  return Call(regs);
}

Answer HandleCall(std::uint8_t function, std::uint16_t handle, std::uint16_t count) {
  pc::RegisterRecord regs;
  regs.SetAH(function);
  regs.BX = handle;
  regs.CX = count;
  regs.DS = Transfer();
  regs.DX = kData;
  return Call(regs);
}

}  // namespace

Answer Create(std::string_view name) {
  PutName(kFirstName, name);
  pc::RegisterRecord regs;
  regs.SetAH(0x3C);
  regs.CX = 0;
  regs.DS = Transfer();
  regs.DX = kFirstName;
  return Call(regs);
}

Answer OpenForReading(std::string_view name) { return NameCall(0x3D, 0x00, name); }

Answer Write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
  bytes = bytes.first(std::min(bytes.size(), kMaxData));
  pc::Machine::Current().Memory().Write(Transfer(), kData, bytes);
  return HandleCall(0x40, handle, static_cast<std::uint16_t>(bytes.size()));
}

Answer Read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
  buffer = buffer.first(std::min(buffer.size(), kMaxData));
  Answer answer = HandleCall(0x3F, handle, static_cast<std::uint16_t>(buffer.size()));
  if (answer.ok) {
    answer.value = std::min<std::uint16_t>(answer.value, static_cast<std::uint16_t>(buffer.size()));
    pc::Machine::Current().Memory().Read(Transfer(), kData, buffer.first(answer.value));
  }
  return answer;
}

Answer Close(std::uint16_t handle) {
  pc::RegisterRecord regs;
  regs.SetAH(0x3E);
  regs.BX = handle;
  return Call(regs);
}

Answer Delete(std::string_view name) { return NameCall(0x41, 0, name); }

Answer Rename(std::string_view from, std::string_view to) {
  PutName(kFirstName, from);
  PutName(kSecondName, to);
  pc::RegisterRecord regs;
  regs.SetAH(0x56);
  regs.DS = regs.ES = Transfer();
  regs.DX = kFirstName;
  regs.DI = kSecondName;
  return Call(regs);
}

}  // namespace editor::dosfile
