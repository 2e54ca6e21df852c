#include "queue/submission.h"

#include <string>

#include "common/files.h"
#include "common/numbers.h"
#include "common/text.h"
#include "platform/pc/dos_date.h"
#include "platform/rtl/file.h"
#include "platform/rtl/io_result.h"
#include "queue/cas_call.h"
#include "queue/control_file.h"
#include "common/message_log.h"
#include "queue/send_record.h"

namespace queue {

namespace {

constexpr std::size_t kTextCapacity = 255;
constexpr std::size_t kTimeCapacity = 8;

std::string Cut(std::string_view text, std::size_t capacity) { return std::string(text.substr(0, capacity)); }

// The system's Copy: count characters from the 1-based index, fewer at the end.
std::string_view Copy(std::string_view text, std::size_t index, std::size_t count) {
  if (index < 1 || index > text.size()) return {};
  return text.substr(index - 1, count);
}

// A number that does not convert counts as 0, which is what IntOf gives then.
int IntOfSlice(std::string_view text, std::size_t index, std::size_t count) {
  std::int16_t errorPosition = 0;
  return common::IntOf(Copy(text, index, count), errorPosition);
}

std::string CollapseBlanks(std::string list) {
  for (std::size_t at = list.find("  "); at != std::string::npos; at = list.find("  ")) list.erase(at, 1);
  return list;
}

// The items of a blank-separated list, walked as the list's owners walk it:
// over the list with one blank appended.
std::vector<std::string> ListItems(std::string_view list) {
  const std::string walked = Cut(std::string(list) + " ", kTextCapacity);
  std::vector<std::string> items;
  std::uint8_t position = 0;
  while (position < walked.size()) items.push_back(common::NextListItem(walked, " ", position));
  return items;
}

// The national code comes off the front; dialing mode and outside line go on.
std::string DialNumber(const SubmitContext& context, std::string_view number) {
  if (number.starts_with(context.nationalCode)) number.remove_prefix(context.nationalCode.size());
  return std::string(context.dialingMode) + std::string(context.outsideLineCode) + std::string(number);
}

ControlFileHeader TaskHeader(std::uint8_t taskKind, std::uint16_t fileCount, std::string_view dial,
                             std::string_view sender, std::string_view destination, std::string_view timeText,
                             std::string_view dateText) {
  auto header = ZeroRecord<ControlFileHeader>();
  header.kind = taskKind;
  header.mode = kFrontEndMode;
  header.sendTime = PackTime(timeText);
  header.sendDate = PackDate(dateText);
  header.fileCount = fileCount;
  header.firstRecord = kFirstFileOffset;
  header.dialString.Assign(dial);
  header.taskOption = kFrontEndTaskOption;
  header.destinationName.Assign(destination);
  header.senderName.Assign(sender);
  return header;
}

// Writes the control file; the I/O result of the first failure, or 0.
std::uint16_t WriteControlFile(const std::string& name, const ControlFileHeader& header,
                               const std::vector<FileTransferRecord>& records) {
  common::ClearIoError();
  rtl::File file(name, 1);
  file.Rewrite();
  file.Write(header);
  for (const FileTransferRecord& record : records) file.Write(record);
  file.Close();
  return rtl::IOResult();
}

}  // namespace

std::uint16_t PackTime(std::string_view timeText) {
  const std::string_view text = timeText.substr(0, kTimeCapacity);
  if (text.empty()) return kPackedTimeNone;
  const int hour = IntOfSlice(text, 1, 2);
  const int minute = IntOfSlice(text, 4, 2);
  return pc::DosStamp::PackTime(hour, minute, 0);
}

std::uint16_t PackDate(std::string_view dateText) {
  const std::string_view text = dateText.substr(0, kTimeCapacity);
  if (text.empty()) return kPackedDateNone;
  int year = IntOfSlice(text, 7, 2);
  const int month = IntOfSlice(text, 4, 2);
  const int day = IntOfSlice(text, 1, 2);
  // Two-digit years below 80 are this century's: the DOS date runs from 1980.
  if (year >= 0 && year < 80) year += 100;
  return pc::DosStamp::PackDate(1900 + year, month, day);
}

TaskRequest TaskOf(const SendRecord& send) {
  return {send.fileList, send.faxNumber, send.senderName, send.destinationName, send.sendTime, send.sendDate};
}

bool SubmitTask(const SubmitContext& context, std::uint8_t taskKind, const TaskRequest& task) {
  common::MessageLog& log = context.log;
  const std::string docDir(context.docDir);
  const std::string list = CollapseBlanks(Cut(task.fileList, kTextCapacity));
  const std::string first = list.substr(0, list.find(' '));

  const bool present = common::FileExists(docDir + first) || taskKind == cas::kKindScan;
  if (!present || !CasInstalled()) {
    common::AddLogLine(log, "Error send file " + docDir + first + " not found!!!");
    return false;
  }
  std::string dial = Cut(task.dialString, kTextCapacity);
  if (taskKind == cas::kKindSend) dial = DialNumber(context, dial);
  // A number cut to fit its field would dial somebody else.
  if (dial.size() >= sizeof(ControlFileHeader::dialString)) {
    common::AddLogLine(log, "Error fax number too long!!! " + dial);
    return false;
  }

  const std::vector<std::string> items = ListItems(list);
  const bool itemsNameDocDir = list.find(docDir) != std::string::npos;
  std::vector<FileTransferRecord> records;
  for (const std::string& item : items) {
    const std::string path = itemsNameDocDir ? item : docDir + item;
    // A path cut to fit its field would send another file.
    if (path.size() >= sizeof(FileTransferRecord::path)) {
      common::AddLogLine(log, "Error file name too long!!! " + path);
      return false;
    }
    auto record = ZeroRecord<FileTransferRecord>();
    record.fileType = taskKind;
    record.path.Assign(path);
    records.push_back(record);
  }
  const ControlFileHeader header =
      TaskHeader(taskKind, static_cast<std::uint16_t>(items.size()), dial, Cut(task.senderName, kTextCapacity),
                 Cut(task.destinationName, kTextCapacity), task.timeText, task.dateText);

  const std::string controlFile = docDir + std::string(kControlFileName);
  // A control file that could not be written is not submitted: the driver
  // would take whatever an earlier task left under that name.
  if (const std::uint16_t io = WriteControlFile(controlFile, header, records); io != 0) {
    common::AddLogLine(log, "Error write file " + controlFile + " code: " + common::IntText(static_cast<std::int16_t>(io), 0) +
               "!!!");
    return false;
  }
  CasSubMitTask(controlFile);
  common::AddLogLine(log, "CasSubMitTask code: " + common::IntText(LastCasResult(), 0) + " " + docDir + list);
  return true;
}

void SubmitSingleFile(common::MessageLog& log, std::string_view path, std::string_view dialString,
                      std::string_view destinationName, std::string_view timeText, std::string_view dateText) {
  const std::string file = Cut(path, kTextCapacity);
  if (!common::FileExists(file) || !CasInstalled()) return;
  // As in a control file: a path cut to fit its field would send another file.
  if (file.size() >= sizeof(SingleFileBlock::path)) {
    common::AddLogLine(log, "Error file name too long!!! " + file);
    return;
  }
  auto block = ZeroRecord<SingleFileBlock>();
  block.sendTime = PackTime(timeText);
  block.sendDate = PackDate(dateText);
  block.destinationName.Assign(Cut(destinationName, kTextCapacity));
  block.path.Assign(file);
  block.dialString.Assign(Cut(dialString, kTextCapacity));
  CasSubMitSingleFile(block);
  common::AddLogLine(log, "CasSubMitSingleFile code: " + common::IntText(LastCasResult(), 0) + " " + file);
}

bool SubmitSendRecordFile(const SubmitContext& context, std::string_view groupFileName) {
  std::string name = Cut(groupFileName, kTextCapacity);
  if (common::UpperText(name).find(common::UpperText(context.groupDir)) == std::string::npos) {
    name = Cut(std::string(context.groupDir) + name, kTextCapacity);
  }
  SendRecord stored{};
  common::ClearIoError();
  {
    rtl::File file(name, 1);
    {
      const rtl::ReadOnlyMode readOnly;
      file.Reset();
    }
    if (rtl::IOResult() != 0) return false;
    if (file.FileSize() != static_cast<std::int32_t>(sizeof(SendRecord))) return false;
    file.Read(stored);
    file.Close();
    if (rtl::IOResult() != 0) return false;
  }
  return SubmitTask(context, cas::kKindSend, TaskOf(stored));
}

}  // namespace queue
