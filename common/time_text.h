#pragma once
// The current date and time from DOS, as parts and as the system's texts.
#include <cstdint>
#include <string>

namespace common {

// INT 21h AH=2Ch: CH, CL, DH, DL.
void GetTimeParts(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second, std::uint8_t& hundredths);
// INT 21h AH=2Ah: two-digit year from CX, month DH, day DL.
void GetDateParts(std::uint8_t& year, std::uint8_t& month, std::uint8_t& day);

// "HH:MM.SS".
std::string TimeText();
// "DD-MM-19YY": the century is always written as 19; callers take slices.
std::string DateText();
// hour * 3600 + minute * 60 + second.
std::int32_t SecondsOfDay();

}  // namespace common
