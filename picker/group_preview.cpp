/*
 * Fills a preview window with the first record of a group file. GroupPreview owns the window and
 * makes it at the first Show; each Show then calls ShowGroupFile, which reads the record through
 * ReadGroupFile and writes the window afresh.
 */
#include "picker/group_preview.h"

#include <string>

#include "common/environment.h"
#include "common/windows.h"
#include "platform/rtl/rtl.h"
#include "common/message_log.h"

namespace picker {

namespace {

// The file list without the group directory in front, when it holds it.
std::string ShownFileList(std::string_view fileList, std::string_view groupDir) {
  if (fileList.find(groupDir) == std::string_view::npos) return std::string(fileList);
  return std::string(fileList.substr(std::min(groupDir.size(), fileList.size())));
}

}  // namespace

bool ReadGroupFile(std::string_view path, queue::SendRecord& record) {
  // An I/O error still pending from earlier work would be taken for a failed Reset.
  common::ClearIoError();
  rtl::TypedFile<queue::SendRecord> file(path);
  {
    const rtl::ReadOnlyMode readOnly;
    file.Reset();
  }
  if (rtl::IOResult() != 0) return false;
  // Read into a local first, so a short file cannot leave half a record with the caller.
  queue::SendRecord read{};
  file.Read(read);
  const bool whole = rtl::IOResult() == 0;
  if (whole) record = read;
  file.Close();
  // Takes up a result Close may leave, so that a later check does not see it.
  rtl::IOResult();
  return whole;
}

void ShowGroupFile(env::WindowHandle preview, std::string_view groupDir, std::string_view name) {
  queue::SendRecord record{};
  ReadGroupFile(std::string(groupDir) + std::string(name), record);
  auto& windows = common::Windows();
  windows.ClearWindow(preview);
  windows.WriteAt(preview, 1, 1, "Groupfile    : " + std::string(name));
  windows.WriteAt(preview, 1, 2, "Sender Name  : " + record.senderName.Str());
  windows.WriteAt(preview, 1, 3, "Destin. Name : " + record.destinationName.Str());
  windows.WriteAt(preview, 1, 4, "Send to FaxNr: " + record.faxNumber.Str());
  windows.WriteAt(preview, 1, 5, "File to send : " + ShownFileList(record.fileList.View(), groupDir));
}

void GroupPreview::Show(std::string_view name) {
  if (!window_) {
    common::MakeWindow(window_, common::kSendFaxRecordWindow);
    if (!window_) return;
    common::Windows().OpenWindow(window_);
  }
  ShowGroupFile(window_, groupDir_, name);
}

void GroupPreview::Close() {
  if (!window_) return;
  common::Windows().CloseWindow(window_);
  // With null here, the destructor's Close does nothing more and a later Show makes a new window.
  window_ = nullptr;
}

}  // namespace picker
