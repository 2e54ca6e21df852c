#pragma once
// The CAS driver as the host installs it, with its timed engine on its own
// thread, on the PC with DOS, called through INT 2Fh as a program does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cas/driver/cas_driver.h"
#include "tests/support/cas_pc.h"

namespace support {

// A page of NOTE.TXT takes about a real second on the line at 300 bits a
// second and this time scale; QUICK.TXT goes in a few milliseconds.
class TimedDriver : public CasPc {
 public:
  explicit TimedDriver(const std::string& settings = "time-scale = 100\nline-speed = 300\nlinger-seconds = 1\n")
      : CasPc("cas-timed") {
    WriteSettings(settings);
    HostFile("NOTE.TXT", NoteText());
    HostFile("QUICK.TXT", "one line\r\n");
    Boot();
  }

  // What NOTE.TXT holds: 60 lines of some seventy characters.
  static std::string NoteText() {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "a line of seventy characters or so, to make the page take its time\r\n";
    return text;
  }

  void Boot() { ASSERT_TRUE(InstallDriver()) << bootMessage; }
  void Shutdown() { driver.reset(); }
  cas::CasDriver& Driver() { return *driver; }

  std::int16_t Send(const std::string& path, const std::string& dial = "T0201234567") {
    TaskFile task;
    task.paths = {path};
    task.dial = dial;
    return SubmitTask(task);
  }
  std::int16_t CurrentStatus() { return Word(CurrentEventArea(), 2); }
  std::int16_t Abort() { return Result(Call(0x02)); }
  // The handles of a queue with this status, oldest first.
  std::vector<std::uint16_t> Handles(std::uint8_t queue, std::uint16_t status = 0xFFFF) {
    std::vector<std::uint16_t> handles;
    pc::RegisterRecord regs;
    regs.CX = status;
    regs.DX = queue;
    for (regs = Call(0x05, regs); regs.AX == 0; regs = Call(0x06, regs)) handles.push_back(regs.BX);
    return handles;
  }
};

}  // namespace support
