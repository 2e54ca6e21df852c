#pragma once
// Handing work to the fax driver: a list of documents (or a scan) as a
// control file in the document folder, a single document through a
// parameter block, or a stored group file. Every submission leaves a line in
// the message log it is handed; the driver's answer stays in LastCasResult().
#include <cstdint>
#include <string_view>

#include "common/message_log_record.h"
#include "queue/send_record.h"

namespace queue {

// What a submission takes from the front-end: its document and group
// folders (each ending with "\"), the dial settings of its configuration,
// and its log.
struct SubmitContext {
  std::string_view docDir;
  std::string_view groupDir;
  std::string_view dialingMode;      // "T" or "P", dialled first
  std::string_view outsideLineCode;  // dialled next
  std::string_view nationalCode;     // taken off the front of a number
  common::MessageLog& log;
};

inline constexpr std::string_view kControlFileName = "ECFFTR.REC";

// "HH:MM" to a DOS packed time; empty gives 0.
std::uint16_t PackTime(std::string_view timeText);
// "DD-MM-YY" to a DOS packed date; years 80-99 are 1980-1999 and 00-79
// are 2000-2079. Empty gives 33, 1 January 1980.
std::uint16_t PackDate(std::string_view dateText);

// What a task asks of the driver, as the dialogs fill it in.
struct TaskRequest {
  // Document names separated by blanks, in the document folder unless an
  // item already names it; a scan's is the queue directory.
  std::string_view fileList;
  // A send's number, dialled as the dial settings make it; a scan's
  // settings text, taken as it is.
  std::string_view dialString;
  std::string_view senderName;
  std::string_view destinationName;
  std::string_view timeText;  // as PackTime takes it
  std::string_view dateText;  // as PackDate takes it
};

// A send form as the task it asks for; its texts stay the form's.
TaskRequest TaskOf(const SendRecord& send);

// taskKind: cas::kKindSend or cas::kKindScan. True when the task went to the driver;
// only then does LastCasResult() hold its answer to this task.
bool SubmitTask(const SubmitContext& context, std::uint8_t taskKind, const TaskRequest& task);
void SubmitSingleFile(common::MessageLog& log, std::string_view path, std::string_view dialString,
                      std::string_view destinationName, std::string_view timeText, std::string_view dateText);
// A group file name, in the group folder unless it already names it, sent
// as a send task. True as SubmitTask is; a file that is not one whole send
// record is never sent.
bool SubmitSendRecordFile(const SubmitContext& context, std::string_view groupFileName);

}  // namespace queue
