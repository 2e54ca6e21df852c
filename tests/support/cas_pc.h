#pragma once
// The PC with DOS and the CAS driver on INT 2Fh, made as the host makes it
// over the same drive map; and the driver's records as a program sees them
// in conventional memory.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/cas/driver/cas_driver.h"
#include "tests/support/dos_pc.h"
#include "tests/support/eventually.h"
#include "tests/support/record_bytes.h"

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

  // A scan: the scanner's settings stand where a send has its number.
  static TaskFile Scan(std::string settings = "\\C=N\\B=N\\T=L\\D=N") {
    TaskFile task;
    task.kind = 3;
    task.dial = std::move(settings);
    return task;
  }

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

// What function 10h answers: the code, the handle and the 511-byte area.
struct StatusReply {
  std::int16_t code = 0;
  std::uint16_t handle = 0;
  std::vector<std::uint8_t> area;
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

struct CasPc : DosPc {
  explicit CasPc(std::string_view prefix, const std::filesystem::path& below = {}) : DosPc(prefix, below) {}

  void WriteSettings(std::string_view lines) const { HostFile("CAS/CAS.INI", lines); }
  // As the host boots it; false when the driver could not be made.
  bool InstallDriver(const cas::InstallOptions& options = {}) {
    cas::Installation installation = cas::InstallCasDriver(machine, drives, options);
    driver = std::move(installation.driver);
    bootMessage = installation.message;
    return driver != nullptr;
  }

  // INT 2Fh, AH = 0CBh: the function in AL, the answer in AX. Raised in
  // this PC's machine, not the one made last: a test may hold several.
  pc::RegisterRecord Call(std::uint8_t function, pc::RegisterRecord regs = {}) {
    regs.AX = static_cast<std::uint16_t>(0xCB00 | function);
    machine.CallInterrupt(machine.Vector(0x2F), regs);
    return regs;
  }
  static std::int16_t Result(const pc::RegisterRecord& regs) { return static_cast<std::int16_t>(regs.AX); }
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
  // Writes task as C:\TASK.REC and submits it (01h); the answer.
  std::int16_t SubmitTask(const TaskFile& task) {
    HostFile("TASK.REC", task.Bytes());
    machine.Memory().WriteZ(kScratch, 0, "C:\\TASK.REC");
    pc::RegisterRecord regs;
    regs.DS = kScratch;
    return Result(Call(0x01, regs));
  }
  // Waits until the current event shows what is asked; false when it never did.
  template <typename Seen>
  bool WaitForEvent(Seen seen, std::chrono::milliseconds most = std::chrono::seconds(120)) {
    return Eventually([&] { return seen(StatusReply{0, 0, CurrentEventArea()}); }, most);
  }
  // The current event's area as function 10h fills it.
  std::vector<std::uint8_t> CurrentEventArea() {
    pc::RegisterRecord regs;
    regs.DS = kScratch;
    regs.DX = 0x100;
    Call(0x10, regs);
    std::vector<std::uint8_t> area(511);
    machine.Memory().Read(kScratch, 0x100, area);
    return area;
  }

  // Conventional memory for names and areas when no program is running.
  static constexpr std::uint16_t kScratch = 0x5000;
  std::unique_ptr<cas::CasDriver> driver;  // goes before the machine
  std::string bootMessage;
};

}  // namespace support
