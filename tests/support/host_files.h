#pragma once
// Host files as a test writes them before a run and reads them after: whole,
// byte for byte, their folders made as needed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace support {

// Empty when the file cannot be read.
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of the source tree (fixtures, seeds) by its path there; empty
// when the tree is not known (ctest names it in FAX_SOURCE_DIR).
inline std::string ReadSourceFile(const std::filesystem::path& relative) {
  const char* source = std::getenv("FAX_SOURCE_DIR");
  return source ? ReadFile(std::filesystem::path(source) / relative) : "";
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every file below folder and its bytes, by path relative to it: what a
// run that must change nothing is compared by.
inline std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> bytes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes[entry.path().lexically_relative(folder).string()] = ReadFile(entry.path());
  return bytes;
}

}  // namespace support
