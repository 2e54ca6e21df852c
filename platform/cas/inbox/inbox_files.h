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
#include "platform/cas/inbox/inbox_listing.h"

namespace cas {

class InboxFiles : public Inbox {
 public:
  KeptFax Keep(const ReceivedFax& fax, const std::filesystem::path& folder) const override;
};

std::shared_ptr<const Inbox> MakeInboxFiles();

// The name both files share, without extension.
std::string InboxBaseName(const pc::DateTime& when, const std::string& ident);

}  // namespace cas
