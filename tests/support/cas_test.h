#pragma once
// A machine with drive C: on a fresh folder, the CAS driver on INT 2Fh with
// an instant engine, and a program whose transfer buffer carries names and
// blocks to the driver: tests talk to the driver only through registers and
// conventional memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/cas/cas_driver.h"
#include "platform/cas/scan_source.h"
#include "platform/dos/drive_map.h"
#include "platform/pc/machine.h"
#include "tests/support/host_files.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_date.h"

namespace support {

inline std::uint16_t PackDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
inline std::uint16_t PackTime(int hour, int minute) { return static_cast<std::uint16_t>((hour << 11) | (minute << 5)); }

// A control file as the front-end writes it, byte by byte at its offsets.
struct TaskFile {
  std::uint8_t kind = 0;
  std::string dial = "T0201234567";
  std::uint16_t date = 33, time = 0;
  std::vector<std::string> paths;
  std::string destination = "HEAD OFFICE";
  std::string sender = "ME";
  std::optional<std::uint16_t> count, offset;

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> b(383 + 128 * paths.size(), 0);
    b[0] = kind;
    b[1] = 1;
    PutWord(b, 4, time);
    PutWord(b, 6, date);
    PutWord(b, 8, count.value_or(static_cast<std::uint16_t>(paths.size())));
    PutWord(b, 10, offset.value_or(383));
    PutText(b, 12, dial);
    b[140] = 3;
    PutText(b, 239, destination);
    PutText(b, 271, sender);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      b[383 + 128 * i] = kind;
      PutText(b, 383 + 128 * i + 15, paths[i]);
    }
    return b;
  }
};

// Writes task as root/TASK.REC (drive C:) and submits it through INT 2Fh on
// machine, for tests that run the driver the host installs; the answer in AX.
inline std::int16_t SubmitTaskFile(pc::Machine& machine, const std::filesystem::path& root, const TaskFile& task) {
  const std::vector<std::uint8_t> bytes = task.Bytes();
  WriteFile(root / "TASK.REC", std::string(bytes.begin(), bytes.end()));
  machine.Memory().WriteZ(0x5000, 0, "C:\\TASK.REC");
  pc::RegisterRecord regs;
  regs.AX = 0xCB01;
  regs.DS = 0x5000;
  pc::Intr(0x2F, regs);
  return static_cast<std::int16_t>(regs.AX);
}

// The 511-byte current-event area that function 10h fills.
inline std::vector<std::uint8_t> CurrentEventArea(pc::Machine& machine) {
  pc::RegisterRecord regs;
  regs.AX = 0xCB10;
  regs.DS = 0x5000;
  regs.DX = 0x100;
  pc::Intr(0x2F, regs);
  std::vector<std::uint8_t> area(511);
  machine.Memory().Read(0x5000, 0x100, area);
  return area;
}

struct StatusReply {
  std::int16_t code = 0;
  std::uint16_t handle = 0;
  std::vector<std::uint8_t> area;  // 511 bytes
  std::int16_t Status() const { return Word(area, 2); }
  int ConnectSeconds() const { return area[124]; }
  int ConnectMinutes() const { return area[125]; }
  std::int16_t TotalPages() const { return Word(area, 127); }
  std::int16_t PagesDone() const { return Word(area, 131); }
  std::string RemoteIdent() const { return TextAt(area, 218, 21); }
  std::string Destination() const { return TextAt(area, 239, 32); }
  std::int32_t FileBytes() const {
    return static_cast<std::int32_t>(area[386] | (area[387] << 8) | (area[388] << 16) | (area[389] << 24));
  }
  std::string FilePath() const { return TextAt(area, 383 + 15, 80); }
};

class CasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.Path();
    std::filesystem::create_directories(root_ / "DOC");
    drives_.Map('C', root_);
    machine_.Clock().SetFixed(kTestDate);
    program_ = &machine_.NewProgram("TEST", "");
    scope_ = std::make_unique<pc::ProgramScope>(*program_);
  }
  void TearDown() override {
    driver_.reset();
    scope_.reset();
  }

  // Scans get the drawn page: the tests of the feeder itself choose SANE.
  virtual std::unique_ptr<cas::InstantEngine> MakeEngine() {
    return std::make_unique<cas::InstantEngine>(nullptr, cas::MakeGeneratedScanner());
  }
  void Boot() {
    auto engine = MakeEngine();
    engine_ = engine.get();
    driver_ = std::make_unique<cas::CasDriver>(machine_, drives_, "C:\\CAS\\", std::move(engine), hooks_);
    driver_->Install();
  }
  void Restart() {
    driver_.reset();
    Boot();
  }

  // Runs the line until the task queue is empty, the clock moved on to each
  // next try as it falls due.
  void RunAllTries(int mostTries = 100) {
    engine_->RunUntilIdle();
    for (int i = 0; i < mostTries && !List(0).empty(); ++i) {
      machine_.Clock().Advance(std::chrono::hours(24));
      engine_->RunUntilIdle();
    }
  }

  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }
  void WriteHost(const std::string& relative, const std::string& bytes) { WriteFile(Host(relative), bytes); }
  void WriteHost(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    WriteHost(relative, std::string(bytes.begin(), bytes.end()));
  }
  std::vector<std::uint8_t> ReadHost(const std::string& relative) const {
    const std::string bytes = ReadFile(Host(relative));
    return {bytes.begin(), bytes.end()};
  }
  // A text document of so many numbered lines in C:\DOC.
  void WriteText(const std::string& name, int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\r\n";
    WriteHost("DOC/" + name, text);
  }

  std::uint16_t Transfer() const { return program_->transferSegment; }

  pc::RegisterRecord Call(std::uint8_t function, pc::RegisterRecord regs = {}) {
    regs.AX = static_cast<std::uint16_t>(0xCB00 | function);
    pc::Intr(0x2F, regs);
    return regs;
  }
  std::int16_t Result(const pc::RegisterRecord& regs) const { return static_cast<std::int16_t>(regs.AX); }

  std::int16_t SubmitPath(const std::string& dosPath) {
    machine_.Memory().WriteZ(Transfer(), 0, dosPath);
    pc::RegisterRecord regs;
    regs.DS = Transfer();
    regs.DX = 0;
    return Result(Call(0x01, regs));
  }
  std::int16_t Submit(const TaskFile& task) {
    WriteHost("DOC/ECFFTR.REC", task.Bytes());
    return SubmitPath("C:\\DOC\\ECFFTR.REC");
  }
  std::int16_t SendNow(const std::vector<std::string>& paths, const std::string& dial = "T0201234567") {
    TaskFile task;
    task.paths = paths;
    task.dial = dial;
    return Submit(task);
  }

  std::pair<std::int16_t, std::uint16_t> FindFirst(std::uint16_t status, std::uint8_t direction, std::uint8_t queue) {
    pc::RegisterRecord regs;
    regs.CX = status;
    regs.SetDH(direction);
    regs.SetDL(queue);
    regs = Call(0x05, regs);
    return {Result(regs), regs.BX};
  }
  std::pair<std::int16_t, std::uint16_t> FindNext() {
    const pc::RegisterRecord regs = Call(0x06);
    return {Result(regs), regs.BX};
  }
  // Every handle of a queue in the order find first/next give them.
  std::vector<std::uint16_t> List(std::uint8_t queue, std::uint8_t direction = 0, std::uint16_t status = 0xFFFF) {
    std::vector<std::uint16_t> handles;
    for (auto [code, handle] = FindFirst(status, direction, queue); code == 0; std::tie(code, handle) = FindNext())
      handles.push_back(handle);
    return handles;
  }

  StatusReply Status() {
    pc::RegisterRecord regs;
    regs.DS = Transfer();
    regs.DX = 0x2000;
    for (std::uint16_t i = 0; i < 511; ++i) machine_.Memory().SetByte(Transfer(), static_cast<std::uint16_t>(0x2000 + i), 0xEE);
    regs = Call(0x10, regs);
    StatusReply reply;
    reply.code = Result(regs);
    reply.handle = regs.BX;
    reply.area.resize(511);
    machine_.Memory().Read(Transfer(), 0x2000, reply.area);
    return reply;
  }

  std::int16_t Move(std::uint16_t handle, std::uint16_t file, const std::string& dosPath) {
    machine_.Memory().WriteZ(Transfer(), 0, dosPath);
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

  support::TempFolder folder_{"cas-test"};
  std::filesystem::path root_;
  dos::DriveMap drives_;
  pc::Machine machine_;
  pc::ProgramContext* program_ = nullptr;
  std::unique_ptr<pc::ProgramScope> scope_;
  std::unique_ptr<cas::CasDriver> driver_;
  cas::InstantEngine* engine_ = nullptr;
  cas::DriverHooks hooks_;
};

}  // namespace support
