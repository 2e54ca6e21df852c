/*
 * Creates the folder in the constructor and removes it in the destructor, where an empty path
 * means that none was made.
 */
#include "platform/dos/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <string>

namespace dos {

TempFolder::TempFolder(std::string_view prefix) {
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error_);
  if (error_) return;
  std::string pattern = (temp / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in pattern itself.
  if (::mkdtemp(pattern.data()))
    path_ = pattern;
  else
    error_ = std::error_code(errno, std::generic_category());
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace dos
