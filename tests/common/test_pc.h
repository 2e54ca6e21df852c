#pragma once
// A PC for the common library's tests: DOS on a temporary folder as drive
// C:, the BIOS with scripted keys and a recording speaker, a buffer console.
#include <filesystem>
#include <random>
#include <string>

#include "platform/bios/bios.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"

namespace common::testing {

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("common_test_" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct TestPc {
  TempFolder folder;
  pc::Machine machine;
  dos::DriveMap drives;
  dos::BufferConsole console;
  bios::CursorState cursor;
  bios::ScriptedKeySource biosKeys;
  bios::RecordingSpeaker speaker;

  explicit TestPc(std::size_t heapBudget = 64 * 1024) {
    machine.SetHeapBudget(heapBudget);
    drives.Map('C', folder.Path());
    dos::InstallDos(machine, drives, console);
    bios::InstallBios(machine, bios::Devices{cursor, biosKeys, speaker});
  }
};

}  // namespace common::testing
