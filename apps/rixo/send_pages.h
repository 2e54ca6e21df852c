#pragma once
// The pages and page lists `rixo send` writes for a fax are its own to
// clear: once the fax's event has ended for good (completed, failed after
// its last try, cancelled), and not before, they go, unless CAS.INI's
// keep-send-pages keeps them. A user's own documents are never touched:
// only page lists rixo send marked (fax_documents.h) are released.
#include <filesystem>
#include <vector>

#include "platform/cas/driver/event_store.h"

namespace rixo {

// ended: sends that have ended for good; queued: every event of the queues,
// so that a page list a waiting task still names (handed over again) stays.
// An event's page list is the marked one that names its pages, in order.
void ReleaseSendPages(const std::vector<cas::Event>& ended, const std::vector<cas::Event>& queued,
                      const std::filesystem::path& driveC);

}  // namespace rixo
