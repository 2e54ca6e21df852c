/*
 * Turns what a program hands in, a control file or a single-file block, into an event ready for
 * the queue, or into the code that says why not. Both readers fill a TaskCheck, pass its event
 * through CheckTask, which also rewrites a send's document paths as full DOS paths, and then reset
 * the fields the driver keeps. The event is fit to queue only when the code is kOk.
 */
#include "platform/cas/driver/submission.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/cas/driver/dos_names.h"
#include "platform/cas/driver/packed_time.h"
#include "platform/cas/engine/engine.h"
#include "platform/text/upper_case.h"

namespace cas {

namespace {

bool Dialable(std::string_view dial) {
  static constexpr std::string_view kAllowed = "0123456789TPWtpw,;-() *#+!@";
  // At least one digit is needed: 9,555 passes, while an empty string or T,W does not.
  const bool hasDigit = std::any_of(dial.begin(), dial.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  return hasDigit && std::all_of(dial.begin(), dial.end(), [](char c) { return kAllowed.find(c) != std::string_view::npos; });
}

bool HasPcxName(std::string_view path) {
  if (path.size() < 4) return false;
  return text::UpperCase(path.substr(path.size() - 4)) == ".PCX";
}

// Each file of a send must be there; its record then holds the full DOS
// path, so that it no longer depends on the caller's current directory.
Code CheckFile(const dos::DriveMap& drives, const pc::ProgramContext* caller, FileTransferRecord& record) {
  if (!record.path.Terminated()) return kBadControlFile;
  const std::string path = record.path.Str();
  if (path.empty()) return kFileNotFound;
  const HostName name = FindHostName(drives, caller, path);
  if (name.code != kOk) return name.code;
  if (name.isDirectory) return kFileNotFound;
  // A relative name kept as given would be looked up from the root when the
  // task goes out, and could send another file.
  if (name.dos.size() >= sizeof record.path.chars) return kPathNotFound;
  record.path.Assign(name.dos);
  return kOk;
}

// The fields the driver keeps start out clean, whatever the caller left there.
void ResetDriverFields(Event& event) {
  ControlFileHeader& h = event.header;
  h.status = kWaiting;
  h.connectSeconds = 0;
  h.connectMinutes = 0;
  h.totalPages = 0;
  h.pagesDone = 0;
  h.remoteIdent.Assign("");
  // The records are counted and placed anew: they lie directly behind the header, even when the
  // control file had a gap there.
  h.fileCount = static_cast<std::uint16_t>(event.files.size());
  h.firstRecord = sizeof(ControlFileHeader);
  for (FileTransferRecord& record : event.files) record.bytesTransmitted = 0;
}

Code CheckTask(const dos::DriveMap& drives, const pc::ProgramContext* caller, Event& event) {
  const ControlFileHeader& h = event.header;
  if (h.kind != kKindSend && h.kind != kKindScan) return kBadTaskType;
  // Looked at before a scan returns, so a scan too needs a date and time that exist; the document
  // and number checks below are for sends.
  if (!DueSeconds(h.sendDate, h.sendTime)) return kBadParameter;
  if (h.kind == kKindScan) return kOk;
  if (event.files.empty()) return kNoFiles;
  const std::string dial = h.dialString.Str();
  // A local copy has no number to call, so only its documents are checked.
  if (!IsLocalCopy(dial) && !Dialable(dial)) return kBadPhoneNumber;
  for (FileTransferRecord& record : event.files)
    if (const Code code = CheckFile(drives, caller, record); code != kOk) return code;
  return kOk;
}

}  // namespace

TaskCheck ReadControlFile(const dos::DriveMap& drives, const pc::ProgramContext* caller, std::string_view dosPath) {
  TaskCheck check;
  const HostName name = FindHostName(drives, caller, dosPath);
  if (name.code != kOk || name.isDirectory) {
    check.code = name.code != kOk ? name.code : kFileNotFound;
    return check;
  }
  std::ifstream in(name.host, std::ios::binary);
  if (!in) {
    check.code = kAccessDenied;
    return check;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  Event& event = check.event;
  if (bytes.size() < sizeof(ControlFileHeader)) {
    check.code = kBadControlFile;
    return check;
  }
  std::memcpy(&event.header, bytes.data(), sizeof(ControlFileHeader));
  const std::size_t count = event.header.fileCount;
  const std::size_t first = event.header.firstRecord;
  // With two records the file must end exactly two record lengths after firstRecord; one byte more
  // or less is refused. A gap between header and records is allowed, and the copy below stays
  // within the bytes read because of this check.
  if (first < sizeof(ControlFileHeader) || bytes.size() != first + count * sizeof(FileTransferRecord)) {
    check.code = kBadControlFile;
    return check;
  }
  event.files.resize(count);
  // With no records the vector's data may be null, which memcpy must not be given even for a
  // length of 0.
  if (count) std::memcpy(event.files.data(), bytes.data() + first, count * sizeof(FileTransferRecord));
  check.code = CheckTask(drives, caller, event);
  if (check.code == kOk) ResetDriverFields(event);
  return check;
}

TaskCheck ReadSingleFileBlock(const dos::DriveMap& drives, const pc::ProgramContext* caller,
                              const SingleFileBlock& block, std::string_view senderName) {
  TaskCheck check;
  Event& event = check.event;
  ControlFileHeader& h = event.header;
  h.kind = kKindSend;
  h.mode = 1;
  h.sendTime = block.sendTime.Get();
  h.sendDate = block.sendDate.Get();
  h.dialString = block.dialString;
  h.destinationName = block.destinationName;
  h.senderName.Assign(senderName);
  FileTransferRecord record{};
  record.path = block.path;
  // Only the last four characters count, in either case, so page.pcx gives 1 and letter.txt gives
  // 0.
  record.fileType = HasPcxName(block.path.Str()) ? 1 : 0;
  event.files.push_back(record);
  check.code = CheckTask(drives, caller, event);
  if (check.code == kOk) ResetDriverFields(event);
  return check;
}

}  // namespace cas
