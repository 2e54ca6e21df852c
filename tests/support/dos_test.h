#pragma once
// Test fixtures on the PC with DOS: DosTest calls INT 21h through
// registers, with drive C: one folder below the temporary one, so that a
// test can put files out of its reach; RtlTest calls the runtime, from a
// program of the given command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/rtl/rtl.h"
#include "tests/support/dos_pc.h"

namespace support {

class DosTest : public ::testing::Test, public DosPc {
 protected:
  DosTest() : DosPc("dos-test", "c") { StartProgram("TEST"); }

  // INT 21h with AX, and a name at DS:DX in the transfer buffer.
  pc::RegisterRecord Call(std::uint16_t ax, pc::RegisterRecord regs = {}) {
    regs.AX = ax;
    pc::Intr(dos::kDosVector, regs);
    return regs;
  }
  pc::RegisterRecord NameCall(std::uint16_t ax, const std::string& name, pc::RegisterRecord regs = {}) {
    machine.Memory().WriteZ(program->transferSegment, 0, name);
    regs.DS = program->transferSegment;
    regs.DX = 0;
    return Call(ax, regs);
  }
  // Opens (3Dh) or creates (3Ch); the handle, or -error.
  int Open(const std::string& name, std::uint8_t mode = 2) {
    const auto r = NameCall(static_cast<std::uint16_t>(0x3D00 | mode), name);
    return r.Carry() ? -r.AX : r.AX;
  }
  int Create(const std::string& name, std::uint16_t attributes = 0) {
    pc::RegisterRecord regs;
    regs.CX = attributes;
    const auto r = NameCall(0x3C00, name, regs);
    return r.Carry() ? -r.AX : r.AX;
  }
  pc::RegisterRecord WriteBytes(int handle, const std::string& bytes) {
    machine.Memory().WriteText(program->transferSegment, 0x1000, bytes);
    pc::RegisterRecord regs;
    regs.BX = static_cast<std::uint16_t>(handle);
    regs.CX = static_cast<std::uint16_t>(bytes.size());
    regs.DS = program->transferSegment;
    regs.DX = 0x1000;
    return Call(0x4000, regs);
  }
  // Reads up to count bytes; what came back.
  std::string ReadBytes(int handle, std::uint16_t count, pc::RegisterRecord* out = nullptr) {
    pc::RegisterRecord regs;
    regs.BX = static_cast<std::uint16_t>(handle);
    regs.CX = count;
    regs.DS = program->transferSegment;
    regs.DX = 0x1000;
    regs = Call(0x3F00, regs);
    if (out) *out = regs;
    if (regs.Carry()) return {};
    std::string bytes(regs.AX, '\0');
    machine.Memory().Read(program->transferSegment, 0x1000,
                          {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
  }
  std::uint16_t Close(int handle) {
    pc::RegisterRecord regs;
    regs.BX = static_cast<std::uint16_t>(handle);
    regs = Call(0x3E00, regs);
    return regs.Carry() ? regs.AX : 0;
  }
};

class RtlTest : public ::testing::Test, public DosPc {
 protected:
  explicit RtlTest(const std::string& commandLine = "") : DosPc("rtl-test") {
    machine.MasterEnvironment() = {"PATH=C:\\", "RIXO=C:\\RIXO"};
    StartProgram("TEST", commandLine);
  }
};

}  // namespace support
