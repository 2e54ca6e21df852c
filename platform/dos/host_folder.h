#pragma once
// The entries of a host folder that DOS can see: 8.3 names, plain files and
// folders, nothing that leads outside the drive's folder. Two host names
// that differ only in case show as one: the upper-case one, else the first.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct VisibleEntry {
  std::string name;  // upper case
  std::filesystem::path host;
  bool isDirectory = false;
};

// Sorted by name; with a pattern (wildcards as DOS has them), only the
// entries whose names match it.
std::vector<VisibleEntry> VisibleEntries(const std::filesystem::path& root, const std::filesystem::path& folder);
std::vector<VisibleEntry> VisibleEntries(const std::filesystem::path& root, const std::filesystem::path& folder,
                                         std::string_view pattern);
std::optional<VisibleEntry> FindInFolder(const std::filesystem::path& root, const std::filesystem::path& folder,
                                         std::string_view upperName);
// True when path, with every symlink followed, lies in root.
bool InsideRoot(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace dos
