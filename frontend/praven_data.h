#pragma once
// PRAVEN's program-wide records, one instance for the whole run. The
// program keeps them in its own data object and hands them to each part
// that needs them; the editor, the file picker and the queue's submissions
// get only what they use of them.
#include <cstdint>

#include "editor/editor_state.h"
#include "frontend/config_record.h"
#include "picker/file_picker.h"
#include "platform/env/env.h"
#include "platform/pc/counted_string.h"
#include "common/message_log_record.h"
#include "queue/send_record.h"
#include "queue/submission.h"

namespace frontend {

struct PravenData {
  pc::CountedString<30> FaxDir;    // work directory, always ending with "\"
  pc::CountedString<30> DocDir;    // FaxDir + "DOC\"
  pc::CountedString<30> GroupDir;  // FaxDir + "GROUP\"
  std::uint8_t ScreenRows = 25;
  std::uint16_t ScreenColumns = 80;
  env::BackgroundProc SavedBackgroundProc;
  ConfigRecord config{};
  queue::SendRecord send{};
  pc::CountedString<255> GroupFileName;
  common::MessageLog messageLog;
  editor::EditorState editor;  // set afresh each time the editor opens
};

// The folders, dial settings and log a submission takes.
inline queue::SubmitContext SubmitContextOf(PravenData& p) {
  const ConfigRecord& c = p.config;
  return {p.DocDir.View(), p.GroupDir.View(), c.dialingMode.View(), c.outsideLineCode.View(), c.nationalCode.View(),
          p.messageLog};
}

// The log and group folder the file picker takes.
inline picker::PickerContext PickerContextOf(PravenData& p) { return {p.messageLog, p.GroupDir.View()}; }

// The folders, screen size and log the editor takes.
inline editor::EditorSetting EditorSettingOf(PravenData& p) {
  return {p.DocDir.View(), p.GroupDir.View(), p.ScreenRows, p.ScreenColumns, p.messageLog};
}

}  // namespace frontend
