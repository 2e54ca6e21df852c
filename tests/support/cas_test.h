#pragma once
// The driver's own tests: the CAS driver with its instant engine on the PC
// with DOS, and a program whose transfer buffer carries names and blocks to
// the driver: tests talk to the driver only through registers and
// conventional memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/driver/cas_driver.h"
#include "platform/cas/scan/scan_source.h"
#include "tests/support/cas_pc.h"
#include "tests/support/host_files.h"
#include "tests/support/test_date.h"
#include "platform/cas/engine/instant_engine.h"
#include "platform/cas/scan/generated_scanner.h"

namespace support {

class CasTest : public ::testing::Test, public CasPc {
 protected:
  CasTest() : CasPc("cas-test") {
    std::filesystem::create_directories(root / "DOC");
    machine.Clock().SetFixed(kTestDate);
    StartProgram("TEST");
  }

  // The line's sends and scans; scans get the drawn page: the tests of the
  // feeder itself choose SANE.
  virtual cas::InstallOptions LineOptions() {
    cas::InstallOptions options;
    options.scanner = cas::MakeGeneratedScanner();
    return options;
  }
  void Boot() {
    cas::InstallOptions options = LineOptions();
    options.engine = cas::EngineChoice::kInstant;
    options.hooks = hooks_;
    ASSERT_TRUE(InstallDriver(options)) << bootMessage;
    engine_ = dynamic_cast<cas::InstantEngine*>(&driver->LineEngine());
  }
  void Restart() {
    driver.reset();
    Boot();
  }

  // Runs the line until the task queue is empty, the clock moved on to each
  // next try as it falls due.
  void RunAllTries(int mostTries = 100) {
    engine_->RunUntilIdle();
    for (int i = 0; i < mostTries && !List(0).empty(); ++i) {
      machine.Clock().Advance(std::chrono::hours(24));
      engine_->RunUntilIdle();
    }
  }

  std::filesystem::path Host(const std::string& relative) const { return root / relative; }
  std::vector<std::uint8_t> ReadHost(const std::string& relative) const {
    const std::string bytes = ReadFile(Host(relative));
    return {bytes.begin(), bytes.end()};
  }
  // A text document of so many numbered lines in C:\DOC.
  void WriteText(const std::string& name, int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\r\n";
    HostFile("DOC/" + name, text);
  }

  std::uint16_t Transfer() const { return program->transferSegment; }

  std::int16_t SubmitPath(const std::string& dosPath) {
    machine.Memory().WriteZ(Transfer(), 0, dosPath);
    pc::RegisterRecord regs;
    regs.DS = Transfer();
    regs.DX = 0;
    return Result(Call(0x01, regs));
  }
  std::int16_t Submit(const TaskFile& task) {
    HostFile("DOC/ECFFTR.REC", task.Bytes());
    return SubmitPath("C:\\DOC\\ECFFTR.REC");
  }
  std::int16_t SendNow(const std::vector<std::string>& paths, const std::string& dial = "T0201234567") {
    TaskFile task;
    task.paths = paths;
    task.dial = dial;
    return Submit(task);
  }

  StatusReply Status() {
    pc::RegisterRecord regs;
    regs.DS = Transfer();
    regs.DX = 0x2000;
    for (std::uint16_t i = 0; i < 511; ++i) machine.Memory().SetByte(Transfer(), static_cast<std::uint16_t>(0x2000 + i), 0xEE);
    regs = Call(0x10, regs);
    StatusReply reply;
    reply.code = Result(regs);
    reply.handle = regs.BX;
    reply.area.resize(511);
    machine.Memory().Read(Transfer(), 0x2000, reply.area);
    return reply;
  }

  std::int16_t Move(std::uint16_t handle, std::uint16_t file, const std::string& dosPath) {
    machine.Memory().WriteZ(Transfer(), 0, dosPath);
    pc::RegisterRecord regs;
    regs.BX = handle;
    regs.CX = file;
    regs.DS = Transfer();
    return Result(Call(0x14, regs));
  }

  // The status of an event as the log queue (or another) holds it: found
  // with find first on that status.
  std::optional<std::int16_t> StatusIn(std::uint8_t queue, std::uint16_t handle) {
    for (std::int16_t status : {0, 1, 2, 3, 4, 5, -4, -641, -645, -770, -771, -642, -1040, -1123})
      for (std::uint16_t h : List(queue, 0, static_cast<std::uint16_t>(status)))
        if (h == handle) return status;
    return std::nullopt;
  }

  cas::InstantEngine* engine_ = nullptr;
  cas::DriverHooks hooks_;
};

}  // namespace support
