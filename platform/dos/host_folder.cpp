/*
 * Lists a host folder as DOS would see it and looks names up in that list. Directory entries pass
 * through Visible, which drops what DOS cannot show, and the rest are gathered by upper-case name,
 * so one DOS name stands for one host entry. FindInFolder searches the same list, so a lookup and
 * a listing agree on which host file a name means.
 */
#include "platform/dos/host_folder.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "platform/dos/names.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

std::optional<VisibleEntry> Visible(const fs::path& root, const fs::directory_entry& item) {
  const std::string hostName = item.path().filename().string();
  if (!IsValid83(hostName)) return std::nullopt;
  std::error_code ec;
  if (item.is_symlink(ec) && !InsideRoot(root, item.path())) return std::nullopt;
  // This status follows links, so a link to a folder inside the root counts as a folder.
  const fs::file_status status = fs::status(item.path(), ec);
  if (ec) return std::nullopt;
  if (!fs::is_regular_file(status) && !fs::is_directory(status)) return std::nullopt;
  return VisibleEntry{UpperText(hostName), item.path(), fs::is_directory(status)};
}

}  // namespace

// Root itself is not resolved, so it must already be canonical. Whole components are compared, so
// /a/dos2 does not lie in /a/dos.
bool InsideRoot(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  if (ec) return false;
  auto r = root.begin();
  auto p = real.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of root
    if (p == real.end() || *p != *r) return false;
  }
  return true;
}

std::vector<VisibleEntry> VisibleEntries(const fs::path& root, const fs::path& folder) {
  std::map<std::string, VisibleEntry> byName;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    auto entry = Visible(root, *it);
    if (!entry) continue;
    auto [slot, inserted] = byName.try_emplace(entry->name, *entry);
    if (inserted) continue;
    const std::string kept = slot->second.host.filename().string();
    const std::string other = entry->host.filename().string();
    const bool otherIsUpper = other == entry->name;
    // The host lists entries in no fixed order, so the choice must not depend on it: of Readme.txt
    // and readme.txt the first in byte order wins, and README.TXT beats both.
    if (kept != entry->name && (otherIsUpper || other < kept)) slot->second = *entry;
  }
  std::vector<VisibleEntry> out;
  out.reserve(byName.size());
  for (auto& [name, entry] : byName) out.push_back(std::move(entry));
  return out;
}

std::optional<VisibleEntry> FindInFolder(const fs::path& root, const fs::path& folder, std::string_view upperName) {
  for (VisibleEntry& entry : VisibleEntries(root, folder)) {
    if (entry.name == upperName) return std::move(entry);
  }
  return std::nullopt;
}

}  // namespace dos
