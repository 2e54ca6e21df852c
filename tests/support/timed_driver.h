#pragma once
// The CAS driver as the host installs it, with its timed engine on its own
// thread, over a fresh drive C:, called through INT 2Fh as a program does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cas/cas_driver.h"
#include "platform/dos/drive_map.h"
#include "platform/pc/machine.h"
#include "tests/support/cas_test.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

namespace support {

// The driver as the host installs it, with the timed engine, on a fresh C:.
// A page of NOTE.TXT takes about a real second on the line at 300 bits a
// second and this time scale; QUICK.TXT goes in a few milliseconds.
class TimedDriver {
 public:
  explicit TimedDriver(const std::string& settings = "time-scale = 100\nline-speed = 300\nlinger-seconds = 1\n") {
    WriteFile(folder_.Path() / "CAS" / "CAS.INI", settings);
    WriteFile(folder_.Path() / "NOTE.TXT", NoteText());
    WriteFile(folder_.Path() / "QUICK.TXT", "one line\r\n");
    drives_.Map('C', folder_.Path());
    Boot();
  }

  // What NOTE.TXT holds: 60 lines of some seventy characters.
  static std::string NoteText() {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "a line of seventy characters or so, to make the page take its time\r\n";
    return text;
  }

  void Boot() {
    cas_ = cas::InstallCasDriver(machine_, drives_);
    ASSERT_NE(cas_.driver, nullptr);
  }
  void Shutdown() { cas_.driver.reset(); }
  cas::CasDriver& Driver() { return *cas_.driver; }
  pc::Machine& Machine() { return machine_; }

  std::int16_t Send(const std::string& path, const std::string& dial = "T0201234567") {
    TaskFile task;
    task.paths = {path};
    task.dial = dial;
    return SubmitTaskFile(machine_, folder_.Path(), task);
  }
  std::int16_t CurrentStatus() { return Word(CurrentEventArea(machine_), 2); }
  std::int16_t Abort() {
    pc::RegisterRecord regs;
    regs.AX = 0xCB02;
    pc::Intr(0x2F, regs);
    return static_cast<std::int16_t>(regs.AX);
  }
  // The handles of a queue with this status, oldest first.
  std::vector<std::uint16_t> Handles(std::uint8_t queue, std::uint16_t status = 0xFFFF) {
    std::vector<std::uint16_t> handles;
    pc::RegisterRecord regs;
    regs.AX = 0xCB05;
    regs.CX = status;
    regs.DX = queue;
    for (pc::Intr(0x2F, regs); regs.AX == 0; pc::Intr(0x2F, regs)) {
      handles.push_back(regs.BX);
      regs.AX = 0xCB06;
    }
    return handles;
  }

 private:
  TempFolder folder_{"cas-timed"};
  dos::DriveMap drives_;
  pc::Machine machine_;
  cas::Installation cas_;
};

}  // namespace support
