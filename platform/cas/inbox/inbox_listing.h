#pragma once
// The faxes the inbox holds, read from their TIFF files' tags: all a tool
// that lists them needs, without what writes them.
#include <filesystem>
#include <string>
#include <vector>

namespace cas {

// $XDG_DATA_HOME/rixo/Inbox, or ~/.local/share/rixo/Inbox.
std::filesystem::path DefaultInboxFolder();

// One fax in the inbox, as its TIFF says.
struct InboxEntry {
  std::string dateTime;  // "YYYY-MM-DD HH:MM:SS"
  std::string ident;
  std::string number;
  int pages = 0;
  std::filesystem::path tiff;
  std::filesystem::path pdf;  // empty when there is no PDF beside it
};

// The faxes in the folder, newest first; TIFF files that are not inbox
// faxes are passed over.
std::vector<InboxEntry> ListInbox(const std::filesystem::path& folder);

}  // namespace cas
