#include "platform/dos/host_folder.h"

#include <map>
#include <system_error>

#include "platform/dos/names.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

// The listing's own file type tells a plain file or folder from the rest
// without a stat of its own; only a link is followed.
std::optional<VisibleEntry> Visible(const fs::path& root, const fs::directory_entry& item, std::string upperName) {
  std::error_code ec;
  if (item.is_symlink(ec) && !InsideRoot(root, item.path())) return std::nullopt;
  const bool directory = item.is_directory(ec);
  if (ec) return std::nullopt;
  if (!directory && !item.is_regular_file(ec)) return std::nullopt;
  return VisibleEntry{std::move(upperName), item.path(), directory};
}

// The visible entries whose DOS names wanted takes, one a name. Names are
// weighed before anything is asked of the file system about an entry, so
// that looking for one name costs the listing alone.
template <class Wanted>
std::map<std::string, VisibleEntry> Gather(const fs::path& root, const fs::path& folder, const Wanted& wanted) {
  std::map<std::string, VisibleEntry> byName;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string hostName = it->path().filename().string();
    if (!IsValid83(hostName)) continue;
    std::string upper = UpperText(hostName);
    if (!wanted(upper)) continue;
    auto entry = Visible(root, *it, std::move(upper));
    if (!entry) continue;
    auto [slot, inserted] = byName.try_emplace(entry->name, *entry);
    if (inserted) continue;
    const std::string kept = slot->second.host.filename().string();
    const bool otherIsUpper = hostName == entry->name;
    if (kept != entry->name && (otherIsUpper || hostName < kept)) slot->second = *entry;
  }
  return byName;
}

std::vector<VisibleEntry> Sorted(std::map<std::string, VisibleEntry> byName) {
  std::vector<VisibleEntry> out;
  out.reserve(byName.size());
  for (auto& [name, entry] : byName) out.push_back(std::move(entry));
  return out;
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
  return Sorted(Gather(root, folder, [](const std::string&) { return true; }));
}

std::vector<VisibleEntry> VisibleEntries(const fs::path& root, const fs::path& folder, std::string_view pattern) {
  return Sorted(Gather(root, folder, [pattern](const std::string& name) { return MatchesPattern(name, pattern); }));
}

std::optional<VisibleEntry> FindInFolder(const fs::path& root, const fs::path& folder, std::string_view upperName) {
  if (!IsValid83(upperName) || UpperText(upperName) != upperName) return std::nullopt;
  // The upper-case spelling is the one shown whenever it is there: no
  // listing is needed to find it.
  std::error_code ec;
  const fs::directory_entry exact(folder / upperName, ec);
  if (!ec) {
    if (auto entry = Visible(root, exact, std::string(upperName))) return entry;
  }
  auto byName = Gather(root, folder, [upperName](const std::string& name) { return name == upperName; });
  if (byName.empty()) return std::nullopt;
  return std::move(byName.begin()->second);
}

}  // namespace dos
