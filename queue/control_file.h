#pragma once
// The CAS control file as the system writes it and as the driver reports
// the current event, and the parameter block of a single-file submission.
// Text fields hold the characters and a zero byte; the rest is zero.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/pc/le.h"

namespace queue {

struct ControlFileHeader {
  std::uint8_t taskKind;          // 0: 0 send, 3 scan
  std::uint8_t mode;              // 1: 1 from the front-end, 0 from the monitor
  pc::LeI16 eventStatus;          // 2: the driver's
  pc::LeU16 sendTime;             // 4: DOS packed time
  pc::LeU16 sendDate;             // 6: DOS packed date
  pc::LeU16 fileCount;            // 8
  pc::LeU16 firstFileOffset;      // 10: 383
  char dialString[47];            // 12
  std::uint8_t reserved59[65];    // 59
  std::uint8_t connectSeconds;    // 124: the driver's
  std::uint8_t connectMinutes;    // 125: the driver's
  std::uint8_t reserved126;       // 126
  pc::LeI16 totalPages;           // 127: the driver's
  std::uint8_t reserved129[2];    // 129
  pc::LeI16 pagesDone;            // 131: the driver's
  std::uint8_t reserved133[4];    // 133
  std::uint8_t coverPage;         // 137: 1 when the file at 303 goes along (monitor)
  std::uint8_t reserved138[2];    // 138
  std::uint8_t taskOption;        // 140: 3 from the front-end, 0 from the monitor
  std::uint8_t reserved141[77];   // 141
  char remoteId[21];              // 218: the driver's
  char destinationName[32];       // 239
  char senderName[32];            // 271
  char attachedFile[80];          // 303: the monitor's accompanying file
};
static_assert(sizeof(ControlFileHeader) == 383);

struct FileTransferRecord {
  std::uint8_t fileType;          // 0: the task kind, or the page's type (monitor)
  std::uint8_t textSize;          // 1: a monitor setting
  std::uint8_t fileStatus;        // 2
  pc::LeI32 bytesTransmitted;     // 3: the driver's
  std::uint8_t reserved7[8];      // 7
  char path[80];                  // 15
  std::uint8_t reserved95;        // 95
  std::uint8_t pageLength;        // 96: a monitor setting
  std::uint8_t reserved97[31];    // 97
};
static_assert(sizeof(FileTransferRecord) == 128);

// The parameter block of CAS function 15h.
struct SingleFileBlock {
  std::uint8_t transferType;      // 0
  std::uint8_t textSize;          // 1
  pc::LeU16 sendTime;             // 2
  pc::LeU16 sendDate;             // 4
  char destinationName[32];       // 6
  char path[80];                  // 38
  char dialString[47];            // 118
  std::uint8_t reserved165[90];   // 165
};
static_assert(sizeof(SingleFileBlock) == 255);

inline constexpr std::uint16_t kFirstFileOffset = sizeof(ControlFileHeader);
inline constexpr std::uint8_t kFrontEndMode = 1;
inline constexpr std::uint8_t kFrontEndTaskOption = 3;
// The packed forms of an empty time and date text: a send time already past.
inline constexpr std::uint16_t kPackedTimeNone = 0;
inline constexpr std::uint16_t kPackedDateNone = 33;  // 1 January 1980

// A zero-filled record of any of the kinds above.
template <typename Record>
Record ZeroRecord() {
  return Record{};  // an aggregate: every byte value-initialised to zero
}

// Stores a text in a field, cut so that a zero byte still ends it; the rest
// of the field is zero, so no character of an earlier text remains.
template <std::size_t N>
void PutFieldText(char (&field)[N], std::string_view text) {
  const std::size_t kept = std::min(text.size(), N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), kept);
}

// The text of a field up to its zero byte (or the whole field without one).
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  const char* end = std::find(field, field + N, '\0');
  return std::string(field, end);
}

}  // namespace queue
