#include "frontend/group_file.h"

#include <string>

#include "common/environment.h"
#include "common/files.h"
#include "picker/file_picker.h"
#include "picker/group_preview.h"
#include "platform/rtl/rtl.h"
#include "common/message_log.h"

namespace frontend {

namespace {

constexpr std::uint8_t kSingle = 0, kGroup = 1;

std::string GroupPath(const PravenData& p) {
  return p.GroupDir.Str() + p.GroupFileName.Str();
}

std::string Extension(std::string_view pattern) {
  const auto dot = pattern.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(pattern.substr(dot));
}

bool AskOverwrite(const PravenData& p) {
  return common::Windows().AskYesNo("File " + p.GroupFileName.Str() + " already exists, Overwrite? ");
}

// The form as the file's only record. A file that cannot be made or written
// is reported; the form stays as it is.
void WriteGroupFile(const PravenData& p) {
  common::ClearIoError();
  rtl::TypedFile<queue::SendRecord> file(GroupPath(p));
  file.Rewrite();
  bool written = rtl::IOResult() == 0;
  if (written) {
    file.Write(p.send);
    file.Close();
    written = rtl::IOResult() == 0;
  }
  if (!written) {
    common::Windows().AskYesNo("Can't create GROUPFILE: " + p.GroupFileName.Str() + "!!! OK");
  }
}

// A base the name entry may give back that names no file: Esc gives "*".
bool NoName(std::string_view name) {
  return name.empty() || name[0] == '\0' || name[0] == ' ' || name[0] == '*' || name[0] == '.';
}

// Loads the current group file into the form; one that is not there yet is
// made from the form, so a file made through "<CREATE>" holds it. One that
// is there but shorter than a record leaves the form as it is.
void LoadOrCreateGroupFile(PravenData& p) {
  auto& send = p.send;
  if (picker::ReadGroupFile(GroupPath(p), send) || common::FileFound(GroupPath(p))) return;
  common::ClearIoError();
  rtl::TypedFile<queue::SendRecord> file(GroupPath(p));
  file.Rewrite();
  file.Write(send);
  file.Close();
  rtl::IOResult();
}

}  // namespace

void SaveGroupFile(PravenData& p) {
  // A transmit type read back from the settings file can be group before
  // any group file was chosen: then there is none to overwrite, and a name
  // is asked as for a single send.
  if (p.config.transmitType == kGroup && !p.GroupFileName.Empty()) {
    if (AskOverwrite(p)) WriteGroupFile(p);
    return;
  }
  p.GroupFileName.Assign("");
  picker::AskName(p.GroupFileName, kGroupPattern, "Create Group File");
  if (NoName(p.GroupFileName.View())) {
    // Nothing was named: no group file is current.
    p.GroupFileName.Assign("");
    return;
  }
  p.GroupFileName = p.GroupFileName.Str() + Extension(kGroupPattern);
  if (common::FileFound(GroupPath(p)) && !AskOverwrite(p)) return;
  WriteGroupFile(p);
}

void ChooseGroupFile(PravenData& p, pc::KeyText& key) {
  p.config.transmitType = kGroup;
  key = pc::kNoKey;
  pc::CountedString<255> directory = p.GroupDir;
  pc::CountedString<255> name;
  pc::CountedString<255> pattern = kGroupPattern;
  picker::PickFile(PickerContextOf(p), directory, name, pattern, key, "Create Group File", 1);
  if (!name.Empty()) p.GroupFileName = name.Str() + Extension(pattern);
  key = pc::kNoKey;
  if (p.GroupFileName.Empty()) {
    p.config.transmitType = kSingle;
    return;
  }
  LoadOrCreateGroupFile(p);
}

}  // namespace frontend
