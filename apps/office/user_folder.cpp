/*
 * Takes the first base folder whose environment variable is set and not empty, XDG_CONFIG_HOME
 * before HOME; it builds the path without creating the folder.
 */
#include "apps/office/user_folder.h"

#include <cstdlib>

namespace office {

std::filesystem::path UserConfigFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::filesystem::path(config) / "rixo";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config" / "rixo";
  return std::filesystem::temp_directory_path() / "rixo" / "config";
}

}  // namespace office
