#pragma once
// The inbox as files: each received fax is one multi-page TIFF Class F and
// one PDF of the same pages, named by the date and time it came in and the
// sender's identification (2026-12-22_14-05-09_REMOTE_FAX.tif and .pdf),
// and, when pages the caller sent did not come, how many did
// (..._REMOTE_FAX_1_of_2_pages.tif). A file that is there already is never
// replaced: the pair takes the next free number instead (..._REMOTE_FAX_2.tif).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/inbox/inbox.h"

namespace cas {

class InboxFiles : public Inbox {
 public:
  KeptFax Keep(const ReceivedFax& fax, const std::filesystem::path& folder) const override;
};

std::shared_ptr<const Inbox> MakeInboxFiles();

// $XDG_DATA_HOME/rixo/Inbox, or ~/.local/share/rixo/Inbox.
std::filesystem::path DefaultInboxFolder();

// The name both files share, without extension.
std::string InboxBaseName(const pc::DateTime& when, const std::string& ident);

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
