#pragma once
// The send form, 385 bytes: also the whole content of a group file.
#include "platform/pc/counted_string.h"

namespace queue {

struct SendRecord {
  pc::CountedString<8> sendTime;           // 0: HH:MM
  pc::CountedString<8> sendDate;           // 9: DD-MM-YY
  pc::CountedString<46> faxNumber;         // 18
  pc::CountedString<31> senderName;        // 65
  pc::CountedString<31> destinationName;   // 97
  pc::CountedString<255> fileList;         // 129: document names in DocDir, blank-separated
};
static_assert(sizeof(SendRecord) == 385);

}  // namespace queue
