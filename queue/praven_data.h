#pragma once
// PRAVEN's program-wide records, one instance for the whole run, kept in
// the program's own data object (its ProgramContext).
#include <cstdint>

#include "platform/env/env.h"
#include "platform/pc/counted_string.h"
#include "platform/pc/machine.h"
#include "queue/config_record.h"
#include "queue/message_log_record.h"
#include "queue/send_record.h"

namespace queue {

struct PravenData {
  pc::CountedString<30> FaxDir;    // work directory, always ending with "\"
  pc::CountedString<30> DocDir;    // FaxDir + "DOC\"
  pc::CountedString<30> GroupDir;  // FaxDir + "GROUP\"
  std::uint8_t ScreenRows = 25;
  std::uint16_t ScreenColumns = 80;
  env::BackgroundProc SavedBackgroundProc;
  ConfigRecord config{};
  SendRecord send{};
  pc::CountedString<255> GroupFileName;
  MessageLog messageLog;
};

// The current program's records (PRAVEN's, while PRAVEN's data is current).
inline PravenData& Praven() { return pc::CurrentProgram().State<PravenData>(); }

}  // namespace queue
