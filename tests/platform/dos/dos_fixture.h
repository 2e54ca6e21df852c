/*
 * Gives a test a private drive C: and helpers that load a register record, raise INT 21h and read
 * the answer back. Names and data pass through the current program's transfer segment, names at
 * offset 0 and file data at 1000h, so that writing data does not disturb the last name. Failure is
 * carry with the error in AX, which several helpers fold into a negative handle, an empty string
 * or a plain error code.
 */
#pragma once
// A machine with DOS on a fresh temporary folder as drive C:, and one
// program current, for calling INT 21h through registers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/machine.h"

namespace dos::testing {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "dos-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // Full owner rights come back first, because a folder left without write permission could not
    // be emptied. The error_code overloads report failures without throwing, as a destructor
    // needs.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class DosTest : public ::testing::Test {
 protected:
  DosTest() : root(temp.Path() / "c") {
    std::filesystem::create_directory(root);
    drives.Map('C', root);
    InstallDos(machine, drives, console);
    program = &machine.NewProgram("TEST", "");
    scope = std::make_unique<pc::ProgramScope>(*program);
  }

  // INT 21h with AX, and a name at DS:DX in the transfer buffer.
  pc::RegisterRecord Call(std::uint16_t ax, pc::RegisterRecord regs = {}) {
    regs.AX = ax;
    pc::Intr(kDosVector, regs);
    return regs;
  }
  pc::RegisterRecord NameCall(std::uint16_t ax, const std::string& name, pc::RegisterRecord regs = {}) {
    machine.Memory().WriteZ(program->transferSegment, 0, name);
    // DS and DX given by the caller are overwritten; the other registers go through, as CX does in
    // Create.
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
    // A failed read and the end of the file both give an empty string; the carry in out tells them
    // apart.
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
  void HostFile(const std::filesystem::path& relative, const std::string& bytes) {
    std::filesystem::create_directories((root / relative).parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are written out
    // before the next DOS call.
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The order of these members matters: root is built from temp, and destruction runs backwards,
  // so scope ends before the machine goes and the folder is removed last.
  TempFolder temp;
  std::filesystem::path root;
  pc::Machine machine;
  DriveMap drives;
  BufferConsole console;
  pc::ProgramContext* program = nullptr;
  std::unique_ptr<pc::ProgramScope> scope;
};

}  // namespace dos::testing
