#pragma once
// The answers of the CAS driver: event states and negative error codes, as
// AX carries them back from INT 2Fh.
#include <cstdint>

namespace cas {

using Code = std::int16_t;

// Event status, kept at offset 2 of the event's control header.
inline constexpr Code kCompleted = 0;
inline constexpr Code kWaiting = 1;
inline constexpr Code kDialled = 2;
inline constexpr Code kSending = 3;
inline constexpr Code kReceiving = 4;
inline constexpr Code kAborted = 5;

inline constexpr bool IsRunning(Code status) { return status >= kDialled && status <= kReceiving; }
inline constexpr bool IsFinished(Code status) { return status == kCompleted || status == kAborted || status < 0; }

inline constexpr Code kOk = 0;
inline constexpr Code kPageNotResent = -3;  // a page came spoilt and was not sent again
inline constexpr Code kAccessDenied = -261;
// The DOS errors are CAS's 01xxh codes: 27h, no room left on the disk
// (CAS's own table has no words for it; the host gives them).
inline constexpr Code kDiskFull = -295;
inline constexpr Code kUnknownCommand = -513;
inline constexpr Code kEventNotFound = -514;
inline constexpr Code kFindNextFirst = -515;
inline constexpr Code kNoMoreEvents = -516;
inline constexpr Code kBadQueue = -519;
inline constexpr Code kBadControlFile = -520;
inline constexpr Code kBoardBusy = -521;
inline constexpr Code kBadParameter = -522;
inline constexpr Code kFileExists = -524;
inline constexpr Code kBadTaskType = -640;
inline constexpr Code kBoardTimeout = -647;      // the modem does not answer
inline constexpr Code kHardwareCommands = -650;  // no modem on the device
inline constexpr Code kBadPhoneNumber = -641;
inline constexpr Code kBadPcxHeader = -642;
inline constexpr Code kUnexpectedDisconnect = -644;
inline constexpr Code kDialRetries = -645;
inline constexpr Code kNoFiles = -646;
inline constexpr Code kTooManyPages = -648;      // a received fax past the pages an event keeps
inline constexpr Code kFileNotFound = -770;
inline constexpr Code kPathNotFound = -771;
inline constexpr Code kNoCapabilities = -1026;
inline constexpr Code kLineDead = -1040;
inline constexpr Code kCantGetThrough = -1123;
inline constexpr Code kUserCanceled = -1124;

// Event kinds (control header offset 0).
inline constexpr std::uint8_t kKindSend = 0;
inline constexpr std::uint8_t kKindReceived = 1;  // the driver's own, for received events
inline constexpr std::uint8_t kKindScan = 3;

// Queues as find first names them in DL.
enum class QueueId : std::uint8_t { kTask = 0, kReceive = 1, kLog = 2 };
// Find first's other arguments: the status in CX (or any), the order in DH.
inline constexpr std::uint16_t kAnyStatus = 0xFFFF;
inline constexpr std::uint8_t kOldestFirst = 0, kNewestFirst = 1;

}  // namespace cas
