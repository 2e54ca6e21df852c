#pragma once
// What a caller submits (a control file, or the single-file block) read and
// checked into a new event, before anything is queued.
#include <string_view>

#include "platform/cas/records/records.h"
#include "platform/cas/driver/event_store.h"
#include "platform/dos/drive_map.h"
#include "platform/pc/program.h"

namespace cas {

struct TaskCheck {
  Code code = kOk;  // kOk, or why the task was refused
  Event event;      // with kOk: the driver's copy, waiting, no handle yet
};

// The control file at dosPath: a header, then fileCount records from
// firstRecord on, and nothing else. Send tasks need at least one file, each
// of which must exist, and a dial string the line can dial.
TaskCheck ReadControlFile(const dos::DriveMap& drives, const pc::ProgramContext* caller, std::string_view dosPath);

// Function 15h: one file, no sender in the block, so the driver's own.
TaskCheck ReadSingleFileBlock(const dos::DriveMap& drives, const pc::ProgramContext* caller,
                              const SingleFileBlock& block, std::string_view senderName);

}  // namespace cas
