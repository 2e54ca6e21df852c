#pragma once
// The INT 21h functions the DOS layer serves, by the number a caller puts
// in AH. Names (DS:DX, ES:DI) are zero-terminated; carry set means AX holds
// the DOS error code.
#include <cstdint>

namespace dos::function {

inline constexpr std::uint8_t kTerminate = 0x00;
inline constexpr std::uint8_t kReadCharEcho = 0x01;       // AL character, echoed
inline constexpr std::uint8_t kWriteChar = 0x02;          // DL character
inline constexpr std::uint8_t kReadCharDirect = 0x07;     // AL character
inline constexpr std::uint8_t kReadCharQuiet = 0x08;      // AL character
inline constexpr std::uint8_t kWriteText = 0x09;          // DS:DX text ending in "$"
inline constexpr std::uint8_t kBufferedInput = 0x0A;      // DS:DX size, count, characters
inline constexpr std::uint8_t kSelectDrive = 0x0E;        // DL drive (0 A:); AL drives
inline constexpr std::uint8_t kCurrentDrive = 0x19;       // AL drive (0 A:)
inline constexpr std::uint8_t kSetDta = 0x1A;             // DS:DX
inline constexpr std::uint8_t kSetVector = 0x25;          // AL vector, DS:DX handler
inline constexpr std::uint8_t kGetDate = 0x2A;            // CX year, DH month, DL day, AL weekday
inline constexpr std::uint8_t kSetDate = 0x2B;            // CX year, DH month, DL day; AL 0, FFh invalid
inline constexpr std::uint8_t kGetTime = 0x2C;            // CH hour, CL minute, DH second, DL 1/100
inline constexpr std::uint8_t kSetTime = 0x2D;            // CH hour, CL minute, DH second, DL 1/100; AL 0, FFh invalid
inline constexpr std::uint8_t kGetDta = 0x2F;             // ES:BX
inline constexpr std::uint8_t kVersion = 0x30;            // AL major, AH minor
inline constexpr std::uint8_t kKeepResident = 0x31;       // AL exit code, DX paragraphs
inline constexpr std::uint8_t kGetVector = 0x35;          // AL vector; ES:BX handler
inline constexpr std::uint8_t kMakeDirectory = 0x39;      // DS:DX name
inline constexpr std::uint8_t kRemoveDirectory = 0x3A;    // DS:DX name
inline constexpr std::uint8_t kChangeDirectory = 0x3B;    // DS:DX name
inline constexpr std::uint8_t kCreate = 0x3C;             // DS:DX name, CX attributes; AX handle
inline constexpr std::uint8_t kOpen = 0x3D;               // DS:DX name, AL access; AX handle
inline constexpr std::uint8_t kClose = 0x3E;              // BX handle
inline constexpr std::uint8_t kRead = 0x3F;               // BX handle, CX count, DS:DX buffer; AX read
inline constexpr std::uint8_t kWrite = 0x40;              // BX handle, CX count, DS:DX bytes; AX written
inline constexpr std::uint8_t kDelete = 0x41;             // DS:DX name
inline constexpr std::uint8_t kSeek = 0x42;               // BX handle, AL origin, CX:DX offset; DX:AX position
inline constexpr std::uint8_t kAttributes = 0x43;         // DS:DX name, AL 0 get / 1 set, CX attributes
inline constexpr std::uint8_t kDuplicate = 0x45;          // BX handle; AX new handle
inline constexpr std::uint8_t kCurrentDirectory = 0x47;   // DL drive (0 current), DS:SI 64-byte buffer
inline constexpr std::uint8_t kResize = 0x4A;             // ES block, BX paragraphs
inline constexpr std::uint8_t kExit = 0x4C;               // AL exit code
inline constexpr std::uint8_t kFindFirst = 0x4E;          // DS:DX pattern, CX attributes; into the DTA
inline constexpr std::uint8_t kFindNext = 0x4F;           // from the DTA
inline constexpr std::uint8_t kRename = 0x56;             // DS:DX old name, ES:DI new name
inline constexpr std::uint8_t kFileStamp = 0x57;          // BX handle, AL 0 get / 1 set, CX time, DX date
inline constexpr std::uint8_t kCreateNew = 0x5B;          // as 3Ch, but the file must not exist
inline constexpr std::uint8_t kGetPsp = 0x62;             // BX segment

}  // namespace dos::function
