#pragma once
// The "SendFax record" window that shows a group file while the user
// chooses one.
#include <string>
#include <string_view>

#include "platform/env/window_record.h"
#include "queue/send_record.h"

namespace picker {

// Reads the first send record of a group file into record. The file is
// opened for reading only, so a file marked read-only is read too, and it
// is never changed. False, with record as it was, when it cannot be read.
bool ReadGroupFile(std::string_view path, queue::SendRecord& record);

// Writes what groupDir + name holds into the preview window: its name, the
// sender, destination and number, and the files to send. A file that cannot
// be read shows empty fields under its name.
void ShowGroupFile(env::WindowHandle preview, std::string_view groupDir, std::string_view name);

// The preview of one list choice: opened on the first Show, kept from turn
// to turn, closed by Close or at the end of the choice.
class GroupPreview {
 public:
  explicit GroupPreview(std::string_view groupDir) : groupDir_(groupDir) {}
  ~GroupPreview() { Close(); }
  GroupPreview(const GroupPreview&) = delete;
  GroupPreview& operator=(const GroupPreview&) = delete;

  void Show(std::string_view name);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

 private:
  // The windows module keeps the address of this handle until it discards
  // the window, so the preview never moves.
  env::WindowHandle window_ = nullptr;
  std::string groupDir_;
};

}  // namespace picker
