/*
 * Makes DOS file calls by placing names and data in the transfer buffer, loading the registers and
 * turning the carry flag and AX into an Answer. The calls share that buffer, so its contents may
 * be replaced by the next one. The handle from Create or OpenForReading goes to Read or Write and
 * finally to Close.
 */
#include "editor/dos_file.h"

#include <algorithm>
#include <string>

#include "platform/rtl/dos_call.h"

namespace editor::dosfile {

namespace {

constexpr std::size_t kMaxData = 0x8000;

Answer Call(pc::RegisterRecord& regs) {
  regs = rtl::DosCall(regs);
  return Answer{!regs.Carry(), regs.AX};
}

Answer NameCall(std::uint8_t function, std::uint8_t al, std::string_view name) {
  rtl::PutName(name, rtl::kNameOffset);
  pc::RegisterRecord regs;
  regs.SetAH(function);
  regs.SetAL(al);
  regs.DS = rtl::TransferSegment();
  regs.DX = rtl::kNameOffset;
  return Call(regs);
}

Answer HandleCall(std::uint8_t function, std::uint16_t handle, std::uint16_t count) {
  pc::RegisterRecord regs;
  regs.SetAH(function);
  regs.BX = handle;
  regs.CX = count;
  regs.DS = rtl::TransferSegment();
  regs.DX = rtl::kDataOffset;
  return Call(regs);
}

}  // namespace

Answer Create(std::string_view name) {
  rtl::PutName(name, rtl::kNameOffset);
  pc::RegisterRecord regs;
  regs.SetAH(0x3C);
  regs.CX = 0;
  regs.DS = rtl::TransferSegment();
  regs.DX = rtl::kNameOffset;
  return Call(regs);
}

Answer OpenForReading(std::string_view name) { return NameCall(0x3D, 0x00, name); }

Answer Write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
  // A longer span is cut to 32 KiB without an error, so callers must compare the count in value
  // with what they passed. An empty span makes DOS set the file's end at the current position.
  bytes = bytes.first(std::min(bytes.size(), kMaxData));
  rtl::PutData(bytes);
  return HandleCall(0x40, handle, static_cast<std::uint16_t>(bytes.size()));
}

Answer Read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
  buffer = buffer.first(std::min(buffer.size(), kMaxData));
  Answer answer = HandleCall(0x3F, handle, static_cast<std::uint16_t>(buffer.size()));
  // On failure value is an error code, not a length, so nothing is copied.
  if (answer.ok) {
    answer.value = std::min<std::uint16_t>(answer.value, static_cast<std::uint16_t>(buffer.size()));
    rtl::GetData(buffer.first(answer.value));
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
  rtl::PutName(from, rtl::kNameOffset);
  // One call needs both names at once, so the second gets its own offset, pointed to by ES:DI.
  rtl::PutName(to, rtl::kSecondNameOffset);
  pc::RegisterRecord regs;
  regs.SetAH(0x56);
  regs.DS = regs.ES = rtl::TransferSegment();
  regs.DX = rtl::kNameOffset;
  regs.DI = rtl::kSecondNameOffset;
  return Call(regs);
}

}  // namespace editor::dosfile
