#pragma once
// The CAS fax driver's functions on INT 2Fh, AH = 0CBh. This is the only
// code that raises that interrupt. Texts and blocks travel through the
// program's transfer buffer in conventional memory, DS:DX pointing at it.
#include <cstdint>
#include <string_view>

#include "platform/cas/records/codes.h"
#include "platform/pc/registers.h"
#include "queue/control_file.h"

namespace queue {

// Longest texts the driver takes (its buffers hold the zero byte too).
inline constexpr std::size_t kMaxControlPath = 78;
inline constexpr std::size_t kMaxMovePath = 254;

using cas::DriverInfoBlock;
// The current event as function 10h reports it.
using cas::EventStatus;

// The last AX the driver returned, in the current program's data.
std::int16_t& LastCasResult();

// Sets AH := 0CBh and AL := function, raises INT 2Fh and keeps AX.
std::int16_t CasCall(std::uint8_t function, pc::RegisterRecord& regs);

bool CasInstalled();
std::int16_t CasSubMitTask(std::string_view controlFilePath);
std::int16_t CasFindFirst(std::uint16_t status, std::uint8_t direction, cas::QueueId queue, std::uint16_t& handle);
std::int16_t CasGetDriverInfo(DriverInfoBlock& block);
std::int16_t CasGetEventStatus(EventStatus& status, std::uint16_t& handle);
std::int16_t CasMoveRfile(std::uint16_t eventHandle, std::uint16_t fileNumber, std::string_view newPath);
std::int16_t CasSubMitSingleFile(const SingleFileBlock& block);
// CAS function 08h: fileNumber 0 and the task queue give up a task.
std::int16_t CasDeleteFile(std::uint16_t eventHandle, std::uint16_t fileNumber, cas::QueueId queue);

}  // namespace queue
