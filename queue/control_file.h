#pragma once
// The CAS control file as the system writes it and as the driver reports
// the current event, and the parameter block of a single-file submission:
// the layouts the driver shares with its callers (platform/cas/records/records.h),
// and the values the front-end puts in them.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cas/records/codes.h"
#include "platform/cas/records/records.h"

namespace queue {

using cas::ControlFileHeader;
using cas::FileTransferRecord;
using cas::SingleFileBlock;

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

}  // namespace queue
