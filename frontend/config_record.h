#pragma once
// PRAVEN.INI: the front-end's settings, one 264-byte record.
#include <cstdint>

#include "platform/pc/counted_string.h"
#include "queue/control_file.h"

namespace frontend {

struct ConfigRecord {
  std::uint8_t sendTimeMode;              // 0 now, 1 later
  std::uint8_t transmitType;              // 0 single, 1 group
  std::uint8_t taskKind;                  // cas::kKindSend or cas::kKindScan
  pc::CountedString<31> senderName;       // 3
  pc::CountedString<1> dialingMode;       // 35: "T" tone or "P" pulse
  pc::CountedString<6> outsideLineCode;   // 37: empty, or "0" and a comma per 2 s of pause
  std::uint8_t accessCodePause;           // 44: 0, 2, 4, 6, 8 or 10 seconds
  pc::CountedString<5> nationalCode;      // 45
  pc::CountedString<16> scanSettings;     // 51: "\C=x\B=x\T=x\D=x"
  pc::CountedString<67> queueDirectory;   // 68
  pc::CountedString<20> faxIdentification;  // 136
  pc::CountedString<106> faxDeviceName;   // 157
};
static_assert(sizeof(ConfigRecord) == 264);

}  // namespace frontend
