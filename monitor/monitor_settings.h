#pragma once
// DORIN.INI: the monitor's settings, one 2050-byte record. The monitor only
// reads it; it is written elsewhere.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc/counted_string.h"

namespace monitor {

struct MonitorSettings {
  pc::CountedString<255> destinationName;  // 0: always "Requestor" once loaded
  pc::CountedString<255> unused256;        // 256
  pc::CountedString<255> accompanyingFile;  // 512: named in every task, made absolute
  pc::CountedString<255> senderName;       // 768
  pc::CountedString<255> unused1024;       // 1024
  pc::CountedString<255> pageDirectory;    // 1280: put in front of each page's base name
  std::uint8_t pageLength;                 // 1536: into offset 96 of every file record
  std::uint8_t textSize;                   // 1537: into offset 1 of every file record
  pc::CountedString<255> stripPrefix;      // 1538: removed from the front of a number
  pc::CountedString<255> dialPrefix;       // 1794: put in front of every number
};
static_assert(sizeof(MonitorSettings) == 2050);
static_assert(offsetof(MonitorSettings, pageLength) == 1536);
static_assert(offsetof(MonitorSettings, stripPrefix) == 1538);
static_assert(offsetof(MonitorSettings, dialPrefix) == 1794);

inline constexpr std::string_view kSettingsFile = "\\FAX\\DORIN.INI";
inline constexpr std::string_view kDefaultDestination = "Requestor";

}  // namespace monitor
