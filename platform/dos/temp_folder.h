#pragma once
// A fresh host folder of our own under the temporary directory, removed with
// all it holds when the object goes. Its owner gets back every right to it
// first: a folder whose rights were taken away would not go.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace dos {

class TempFolder {
 public:
  // Named prefix-XXXXXX.
  explicit TempFolder(std::string_view prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Empty when none could be made; Error() says why.
  const std::filesystem::path& Path() const { return path_; }
  std::error_code Error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::error_code error_;
};

}  // namespace dos
