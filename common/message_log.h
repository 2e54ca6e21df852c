#pragma once
// The system message log and the "SYSTEM MESSAGES" window that shows it.
#include <string_view>

#include "common/message_log_record.h"

namespace common {

// Adds "DD-MM/HH:MM message", cut to 75 characters; an empty message adds
// nothing. With 15 lines in the log the oldest is dropped.
void AddLogLine(MessageLog& log, std::string_view message);
// Shows the last fifteen lines until Esc or F7.
void ShowSystemMessages(const MessageLog& log);
// Discards the pending I/O result before a file is opened.
void ClearIoError();

}  // namespace common
