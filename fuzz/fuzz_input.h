#pragma once
// What the fuzz targets share: an input cut into the several files one run
// needs (written with support::WriteFile), and one scratch folder per
// process, emptied before each run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

namespace fuzz {

// The input's parts, cut at each "\n=====\n"; at least `count` of them, the
// missing ones empty.
inline std::vector<std::string> Parts(const std::uint8_t* data, std::size_t size, std::size_t count) {
  constexpr std::string_view kCut = "\n=====\n";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t cut = input.find(kCut, at);
    parts.emplace_back(input.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
    if (cut == std::string_view::npos) break;
    at = cut + kCut.size();
  }
  if (parts.size() < count) parts.resize(count);
  return parts;
}

// The process's scratch folder, empty.
inline const std::filesystem::path& FreshFolder() {
  static support::TempFolder folder("fax-fuzz");
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) std::filesystem::remove_all(entry);
  return folder.Path();
}

}  // namespace fuzz
