#include "apps/rixo/send_pages.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "apps/rixo/send_folders.h"

namespace rixo {

namespace {

// The base names of a task's documents, upper case: C:\RIXO\FAX\SK3X9QA0.PCX
// gives SK3X9QA0.
std::vector<std::string> PageNames(const cas::Event& event) {
  std::vector<std::string> names;
  for (const cas::FileTransferRecord& record : event.files) {
    const std::string path = record.path.Str();
    const std::size_t start = path.find_last_of("\\:") + 1;  // npos + 1 is 0
    std::string name = path.substr(start, path.find('.', start) - start);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    names.push_back(std::move(name));
  }
  return names;
}

bool Done(const cas::Event& e) {
  return e.queue == cas::QueueId::kLog && e.header.kind == cas::kKindSend && cas::IsFinished(e.Status());
}

}  // namespace

void ReleaseSendPages(const std::vector<cas::Event>& ended, const std::vector<cas::Event>& queued,
                      const std::filesystem::path& driveC) {
  if (std::none_of(ended.begin(), ended.end(), Done)) return;
  const SendFolders where = FindSendFolders(driveC);
  if (!where.error.empty()) return;
  std::vector<convert::SentDocument> sent = convert::ListSentDocuments(where.folders);
  // Each waiting task that names some pages keeps a list of them: its
  // own, or the one it was handed over with again.
  std::map<std::vector<std::string>, std::size_t> waiting;
  for (const cas::Event& e : queued)
    if (e.queue == cas::QueueId::kTask) ++waiting[PageNames(e)];
  for (const cas::Event& e : ended) {
    if (!Done(e)) continue;
    const std::vector<std::string> pages = PageNames(e);
    // Several faxes may name the same pages (one document to several
    // numbers): each ended event lets one of their lists go.
    const auto naming = [&](const convert::SentDocument& d) { return d.pages == pages; };
    if (static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), naming)) <= waiting[pages]) continue;
    const auto it = std::find_if(sent.begin(), sent.end(), naming);
    convert::ReleaseFax(it->name, where.folders);
    sent.erase(it);
  }
}

}  // namespace rixo
