#pragma once
// The PC with DOS on a fresh temporary folder as drive C: and a buffer
// console, and (DosBiosPc) the BIOS with scripted keys and a recording
// speaker.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"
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
  void HostFile(const std::filesystem::path& relative, std::string_view bytes) const {
    WriteFile(root / relative, bytes);
  }
  void HostFile(const std::filesystem::path& relative, const std::vector<std::uint8_t>& bytes) const {
    WriteFile(root / relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // The host file of a DOS name, found as DOS finds it (in any case), or
  // named as DOS would make it, with any folder on the way that is missing.
  std::filesystem::path HostPath(std::string_view dosPath) const {
    const dos::ParsedPath parsed = dos::ParseDosPath(nullptr, dosPath);
    const dos::HostEntry entry = dos::ResolveDosPath(drives, parsed.path);
    if (entry.Exists() || entry.Creatable()) return entry.host;
    std::filesystem::path path = drives.LookupDrive(parsed.path.drive).value_or(root);
    for (const std::string& part : parsed.path.parts) path /= part;
    return path;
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
