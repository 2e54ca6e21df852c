#pragma once
// A PC with DOS on a fresh temporary folder as drive C: and a buffer
// console, and (DosBiosPc) the BIOS with scripted keys and a recording
// speaker. A program is made current only when the test asks for one.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "tests/support/temp_folder.h"

namespace support {

struct DosPc {
  // Drive C: is the folder itself, or `below` inside it, so that a test can
  // put files out of the drive's reach.
  explicit DosPc(std::string_view prefix, const std::filesystem::path& below = {})
      : folder(prefix), root(below.empty() ? folder.Path() : folder.Path() / below) {
    std::filesystem::create_directories(root);
    drives.Map('C', root);
    dos::InstallDos(machine, drives, console);
  }

  // The program stays current for the rest of the object's life.
  pc::ProgramContext& StartProgram(std::string_view name, std::string_view commandLine = "") {
    program = &machine.NewProgram(name, commandLine);
    scope.emplace(*program);
    return *program;
  }
  // DOS writes to this console from now on.
  void UseConsole(dos::Console& other) { dos::InstallDos(machine, drives, other); }
  // A file on drive C:, its folders made as needed.
  void HostFile(const std::filesystem::path& relative, const std::string& bytes) const {
    std::filesystem::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempFolder folder;
  std::filesystem::path root;  // drive C:
  pc::Machine machine;
  dos::DriveMap drives;
  dos::BufferConsole console;
  pc::ProgramContext* program = nullptr;
  std::optional<pc::ProgramScope> scope;
};

struct DosBiosPc : DosPc {
  explicit DosBiosPc(std::string_view prefix) : DosPc(prefix) {
    bios::InstallBios(machine, bios::Devices{cursor, biosKeys, speaker});
  }

  bios::CursorState cursor;
  bios::ScriptedKeySource biosKeys;
  bios::RecordingSpeaker speaker;
};

}  // namespace support
