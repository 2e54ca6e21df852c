#pragma once
// The byte layouts the driver shares with its callers: the control file of a
// task (header and file records), the single-file block of function 15h, the
// external data block of 0Eh and the event status area of 10h.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/pc/le.h"

namespace cas {

// A text field: characters, a zero byte, zeros to the end of the field.
template <std::size_t N>
struct ZText {
  char chars[N] = {};

  // Up to the first zero byte or the end of the field.
  std::string Str() const;
  // Cut so that a zero byte always ends the text.
  void Assign(std::string_view text);
  // Whether a zero byte ends the text within the field.
  bool Terminated() const;
};

struct ControlHeader {
  std::uint8_t kind;               // 0 send, 3 scan
  std::uint8_t mode;
  pc::LeI16 status;                // the event's status, kept by the driver
  pc::LeU16 sendTime;              // DOS packed time
  pc::LeU16 sendDate;              // DOS packed date; 0 with time 0: now
  pc::LeU16 fileCount;
  pc::LeU16 firstRecord;           // offset of the first file record
  ZText<47> dialString;            // 12
  std::uint8_t reserved59[65];
  std::uint8_t connectSeconds;     // 124
  std::uint8_t connectMinutes;     // 125
  std::uint8_t reserved126;
  pc::LeI16 totalPages;            // 127
  std::uint8_t reserved129[2];
  pc::LeI16 pagesDone;             // 131
  std::uint8_t reserved133[85];
  ZText<21> remoteIdent;           // 218
  ZText<32> destinationName;       // 239
  ZText<32> senderName;            // 271
  ZText<80> accompanyingFile;      // 303
};
static_assert(sizeof(ControlHeader) == 383);

struct FileRecord {
  std::uint8_t fileType;           // 0 text, 1 PCX
  std::uint8_t reserved1[2];
  pc::LeI32 bytesTransmitted;      // 3
  std::uint8_t reserved7[8];
  ZText<80> path;                  // 15
  std::uint8_t reserved95[33];
};
static_assert(sizeof(FileRecord) == 128);

struct SingleFileBlock {
  std::uint8_t reserved0[2];
  pc::LeU16 sendTime;              // 2
  pc::LeU16 sendDate;              // 4
  ZText<32> destinationName;       // 6
  ZText<80> path;                  // 38
  ZText<47> dialString;            // 118
  std::uint8_t reserved165[90];
};
static_assert(sizeof(SingleFileBlock) == 255);

struct InfoBlock {
  std::uint8_t majorVersion;       // 1
  std::uint8_t minorVersion;       // 2
  ZText<68> queueDirectory;        // 2, ends in a backslash
  ZText<13> phonebook;             // 70
  ZText<13> logoFile;              // 83
  ZText<32> senderName;            // 96
  ZText<21> faxIdentification;     // 128
  ZText<107> deviceName;           // 149
};
static_assert(sizeof(InfoBlock) == 256);

// What function 10h writes: the current event's header and the record of
// the file being transferred.
struct EventStatusArea {
  ControlHeader header;
  FileRecord file;
};
static_assert(sizeof(EventStatusArea) == 511);

static_assert(std::is_trivially_copyable_v<ControlHeader> && std::is_trivially_copyable_v<FileRecord>);

template <std::size_t N>
std::string ZText<N>::Str() const {
  std::size_t n = 0;
  while (n < N && chars[n] != 0) ++n;
  return std::string(chars, n);
}

template <std::size_t N>
void ZText<N>::Assign(std::string_view text) {
  const std::size_t n = text.size() < N ? text.size() : N - 1;
  for (std::size_t i = 0; i < N; ++i) chars[i] = i < n ? text[i] : '\0';
}

template <std::size_t N>
bool ZText<N>::Terminated() const {
  for (char c : chars)
    if (c == 0) return true;
  return false;
}

}  // namespace cas
