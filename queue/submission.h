#pragma once
// Handing work to the fax driver: a list of documents (or a scan) as a
// control file in DocDir, a single document through a parameter block, or
// a stored group file. Every submission leaves a line in the message log;
// the driver's answer stays in LastCasResult().
#include <cstdint>
#include <string_view>

namespace queue {

inline constexpr std::string_view kControlFileName = "ECFFTR.REC";

// "HH:MM" to a DOS packed time; empty gives 0.
std::uint16_t PackTime(std::string_view timeText);
// "DD-MM-YY" to a DOS packed date; years 80-99 are 1980-1999 and 00-79
// are 2000-2079. Empty gives 33, 1 January 1980.
std::uint16_t PackDate(std::string_view dateText);

// fileList: document names separated by blanks, in DocDir unless an item
// already names DocDir. Times and dates as PackTime and PackDate take them.
// True when the task went to the driver; only then does LastCasResult()
// hold its answer to this task.
bool SubmitTask(std::string_view fileList, std::string_view dialString, std::string_view senderName,
                std::string_view destinationName, std::string_view timeText, std::string_view dateText);
void SubmitSingleFile(std::string_view path, std::string_view dialString, std::string_view destinationName,
                      std::string_view timeText, std::string_view dateText);
// A group file name, in GroupDir unless it already names it. True as
// SubmitTask is; a file that is not one whole send record is never sent.
bool SubmitSendRecordFile(std::string_view groupFileName);

}  // namespace queue
