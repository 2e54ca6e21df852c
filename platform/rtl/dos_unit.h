#pragma once
// What the runtime's Dos unit gave: find first/next, FExpand, the
// environment, vectors, date and time, file attributes. All through INT 21h.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/memory.h"

namespace rtl {

class File;

// The last Dos-unit result of the current program (0 or a DOS error code).
// Reading does not clear it; the next call sets it.
int DosError();

struct SearchRec {
  std::uint8_t fill[21] = {};  // kept for FindNext
  std::uint8_t attr = 0;
  std::int32_t time = 0;  // packed date in the high word, packed time in the low
  std::int32_t size = 0;
  std::string name;  // "NAME.EXT"
};

void FindFirst(std::string_view path, std::uint8_t attr, SearchRec& rec);
void FindNext(SearchRec& rec);

// Full upper-case path with drive and directory, "." and ".." resolved.
std::string FExpand(std::string_view name);
std::string GetEnv(std::string_view name);

pc::FarPtr GetIntVec(std::uint8_t number);
void SetIntVec(std::uint8_t number, pc::FarPtr address);

void GetDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day, std::uint16_t& dayOfWeek);
void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths);
void SetDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
void SetTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t hundredths);

// By name (DosError); GetFTime/SetFTime on an open file (DosError).
void GetFAttr(std::string_view name, std::uint16_t& attr);
void SetFAttr(std::string_view name, std::uint16_t attr);
void GetFTime(const File& file, std::int32_t& time);
void SetFTime(const File& file, std::int32_t time);

std::uint16_t DosVersion();  // minor in the high byte, as DOS gives it

// Shrinks the program's memory block to the end of the heap and stays
// resident with exitCode (INT 21h 4Ah, then 31h). Exit procedures do not run.
[[noreturn]] void Keep(int exitCode);

}  // namespace rtl
