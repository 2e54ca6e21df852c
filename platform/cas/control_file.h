#pragma once
// The driver's older names for the shared layouts of records.h.
#include "platform/cas/records.h"

namespace cas {

using ControlHeader = ControlFileHeader;
using FileRecord = FileTransferRecord;
using InfoBlock = DriverInfoBlock;
using EventStatusArea = EventStatus;

}  // namespace cas
