#pragma once
// The CAS fax driver's functions on INT 2Fh, AH = 0CBh. This is the only
// code that raises that interrupt. Texts and blocks travel through the
// program's transfer buffer in conventional memory, DS:DX pointing at it.
#include <cstdint>
#include <string_view>

#include "platform/pc/registers.h"
#include "queue/control_file.h"

namespace queue {

inline constexpr std::uint8_t kCasInterrupt = cas::kMultiplexInterrupt;
inline constexpr std::uint8_t kCasMultiplex = cas::kCasFunctionGroup;

// The function numbers, under the name the wrappers used first.
namespace cas_function {
using namespace cas::function;
}  // namespace cas_function

// Find arguments.
inline constexpr std::uint16_t kAnyStatus = 0xFFFF;
inline constexpr std::uint8_t kOldestFirst = 0, kNewestFirst = 1;
inline constexpr std::uint8_t kTaskQueue = 0, kReceiveQueue = 1, kLogQueue = 2;

// Longest texts the driver takes (its buffers hold the zero byte too).
inline constexpr std::size_t kMaxControlPath = 78;
inline constexpr std::size_t kMaxMovePath = 254;
// What a call answers, without raising the interrupt, for a path too long
// for the driver: "Path not found".
inline constexpr std::int16_t kCasPathTooLong = -771;

using cas::DriverInfoBlock;
// The current event as function 10h reports it.
using cas::EventStatus;

// The last AX the driver returned, in the current program's data.
std::int16_t& LastCasResult();

// Sets AH := 0CBh and AL := function, raises INT 2Fh and keeps AX.
std::int16_t CasCall(std::uint8_t function, pc::RegisterRecord& regs);

bool CasInstalled();
std::int16_t CasSubMitTask(std::string_view controlFilePath);
std::int16_t CasFindFirst(std::uint16_t status, std::uint8_t direction, std::uint8_t queue, std::uint16_t& handle);
std::int16_t CasGetDriverInfo(DriverInfoBlock& block);
std::int16_t CasGetEventStatus(EventStatus& status, std::uint16_t& handle);
std::int16_t CasMoveRfile(std::uint16_t eventHandle, std::uint16_t fileNumber, std::string_view newPath);
std::int16_t CasSubMitSingleFile(const SingleFileBlock& block);
// CAS function 08h: fileNumber 0 and the task queue give up a task.
std::int16_t CasDeleteFile(std::uint16_t eventHandle, std::uint16_t fileNumber, std::uint8_t queue);

}  // namespace queue
