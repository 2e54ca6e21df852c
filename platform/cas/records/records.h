#pragma once
// The CAS interface as the driver and its callers share it, and nothing
// else: the function numbers in AL of INT 2Fh with AH = 0CBh, and the byte
// layouts of the control file (header and file records), the single-file
// block of function 15h, the driver information block of 0Eh and the event
// status area of 10h. All numbers are little-endian; a text field holds the
// characters, a zero byte and zeros to its end.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/pc/le.h"

namespace cas {

inline constexpr std::uint8_t kMultiplexInterrupt = 0x2F;
inline constexpr std::uint8_t kCasFunctionGroup = 0xCB;

// The functions, by the number a caller puts in AL.
namespace function {
inline constexpr std::uint8_t kInstalled = 0x00;         // AL := 0FFh when installed
inline constexpr std::uint8_t kSubmitTask = 0x01;        // DS:DX control file path; AX handle
inline constexpr std::uint8_t kAbortCurrent = 0x02;
inline constexpr std::uint8_t kFindFirst = 0x05;         // CX status, DH direction, DL queue; BX handle
inline constexpr std::uint8_t kFindNext = 0x06;          // BX handle
inline constexpr std::uint8_t kDeleteFile = 0x08;        // BX handle, CX file (0: all), DL queue
inline constexpr std::uint8_t kGetDriverInfo = 0x0E;     // DS:DX 256-byte block
inline constexpr std::uint8_t kGetEventStatus = 0x10;    // DS:DX 511-byte area; BX handle
inline constexpr std::uint8_t kMoveRfile = 0x14;         // BX handle, CX file, DS:DX new path
inline constexpr std::uint8_t kSubmitSingleFile = 0x15;  // DS:DX single-file block; AX handle
}  // namespace function

template <std::size_t N>
struct ZText {
  char chars[N] = {};

  // Up to the first zero byte or the end of the field.
  std::string Str() const {
    std::size_t n = 0;
    while (n < N && chars[n] != 0) ++n;
    return std::string(chars, n);
  }
  // Cut so that a zero byte always ends the text; the rest of the field is
  // zero, so no character of an earlier text remains.
  void Assign(std::string_view text) {
    const std::size_t n = text.size() < N ? text.size() : N - 1;
    for (std::size_t i = 0; i < N; ++i) chars[i] = i < n ? text[i] : '\0';
  }
  // Whether a zero byte ends the text within the field.
  bool Terminated() const {
    for (char c : chars)
      if (c == 0) return true;
    return false;
  }
  // All N bytes, zeros included.
  std::string_view Bytes() const { return {chars, N}; }
};

struct ControlFileHeader {
  std::uint8_t kind;               // 0: 0 send, 3 scan
  std::uint8_t mode;               // 1: 1 from the front-end, 0 from the monitor
  pc::LeI16 status;                // 2: the event's status, kept by the driver
  pc::LeU16 sendTime;              // 4: DOS packed time
  pc::LeU16 sendDate;              // 6: DOS packed date; 0 with time 0: now
  pc::LeU16 fileCount;             // 8
  pc::LeU16 firstRecord;           // 10: offset of the first file record, 383
  ZText<47> dialString;            // 12
  ZText<65> lineReference;         // 59: the driver's: what a line keeps to find the task's call
                                   //     again (an office fax server's job); 0 from the programs
  std::uint8_t connectSeconds;     // 124: the driver's
  std::uint8_t connectMinutes;     // 125: the driver's
  std::uint8_t inboxPending;       // 126: the driver's: 1 while a received fax waits to go to the inbox
  pc::LeI16 totalPages;            // 127: the driver's
  std::uint8_t reserved129[2];     // 129
  pc::LeI16 pagesDone;             // 131: the driver's
  std::uint8_t reserved133[4];     // 133
  std::uint8_t coverPage;          // 137: 1 when the file at 303 goes along (monitor)
  std::uint8_t reserved138[2];     // 138
  std::uint8_t taskOption;         // 140: 3 from the front-end, 0 from the monitor
  std::uint8_t reserved141[77];    // 141
  ZText<21> remoteIdent;           // 218: the driver's
  ZText<32> destinationName;       // 239
  ZText<32> senderName;            // 271
  ZText<80> accompanyingFile;      // 303: the monitor's accompanying file
};
static_assert(sizeof(ControlFileHeader) == 383);

struct FileTransferRecord {
  std::uint8_t fileType;           // 0: 0 text, 1 PCX (the task kind from the front-end)
  std::uint8_t textSize;           // 1: a monitor setting
  std::uint8_t fileStatus;         // 2
  pc::LeI32 bytesTransmitted;      // 3: the driver's
  std::uint8_t reserved7[8];       // 7
  ZText<80> path;                  // 15
  std::uint8_t reserved95;         // 95
  std::uint8_t pageLength;         // 96: a monitor setting
  std::uint8_t reserved97[31];     // 97
};
static_assert(sizeof(FileTransferRecord) == 128);

struct SingleFileBlock {
  std::uint8_t transferType;       // 0
  std::uint8_t textSize;           // 1
  pc::LeU16 sendTime;              // 2
  pc::LeU16 sendDate;              // 4
  ZText<32> destinationName;       // 6
  ZText<80> path;                  // 38
  ZText<47> dialString;            // 118
  std::uint8_t reserved165[90];    // 165
};
static_assert(sizeof(SingleFileBlock) == 255);

struct DriverInfoBlock {
  std::uint8_t majorVersion;       // 0: 1
  std::uint8_t minorVersion;       // 1: 2
  ZText<68> queueDirectory;        // 2, ends in a backslash
  ZText<13> phonebook;             // 70
  ZText<13> logoFile;              // 83
  ZText<32> senderName;            // 96
  ZText<21> faxIdentification;     // 128
  ZText<107> deviceName;           // 149
};
static_assert(sizeof(DriverInfoBlock) == 256);

// What function 10h writes: the current event's header and the record of
// the file being transferred.
struct EventStatus {
  ControlFileHeader header;
  FileTransferRecord file;
};
static_assert(sizeof(EventStatus) == 511);

static_assert(std::is_trivially_copyable_v<ControlFileHeader> && std::is_trivially_copyable_v<FileTransferRecord> &&
              std::is_trivially_copyable_v<SingleFileBlock> && std::is_trivially_copyable_v<DriverInfoBlock>);

}  // namespace cas
