#pragma once
// The PC with DOS on a fresh temporary folder as drive C: and a buffer
// console, and (DosBiosPc) the BIOS with scripted keys and a recording
// speaker.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "tests/support/host_files.h"
#include "tests/support/machine_pc.h"
#include "tests/support/temp_folder.h"

namespace support {

struct DosPc : MachinePc {
  // Drive C: is the folder itself, or `below` inside it, so that a test can
  // put files out of the drive's reach.
  explicit DosPc(std::string_view prefix, const std::filesystem::path& below = {})
      : folder(prefix), root(below.empty() ? folder.Path() : folder.Path() / below) {
    std::filesystem::create_directories(root);
    drives.Map('C', root);
    dos::InstallDos(machine, drives, console);
  }

  // DOS writes to this console from now on.
  void UseConsole(dos::Console& other) { dos::InstallDos(machine, drives, other); }
  // A file on drive C:, its folders made as needed.
  void HostFile(const std::filesystem::path& relative, const std::string& bytes) const {
    WriteFile(root / relative, bytes);
  }

  TempFolder folder;
  std::filesystem::path root;  // drive C:
  dos::DriveMap drives;
  dos::BufferConsole console;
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
