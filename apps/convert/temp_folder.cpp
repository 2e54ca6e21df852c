/*
 * mkdtemp replaces the Xs and creates the folder for its owner alone; on failure path_ stays empty
 * and the destructor removes nothing.
 */
#include "apps/convert/temp_folder.h"

#include <stdlib.h>

#include <string>

namespace convert {

TempFolder::TempFolder() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "rixo-send-XXXXXX").string();
  if (!ec && mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace convert
