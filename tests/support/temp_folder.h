#pragma once
// A temporary folder for a test: one that cannot be made stops the test
// where it starts.
#include <filesystem>
#include <string_view>

#include "platform/dos/temp_folder.h"

namespace support {

class TempFolder : public dos::TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "fax-test") : dos::TempFolder(prefix) {
    if (Path().empty()) throw std::filesystem::filesystem_error("mkdtemp", std::filesystem::path(prefix), Error());
  }
};

}  // namespace support
