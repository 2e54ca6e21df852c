// A picture `rixo send` is given: the converter's PNG reader (the first
// part) and its JPEG reader (the second).
#include <cstddef>
#include <cstdint>

#include "apps/convert/image_files.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  const std::filesystem::path& folder = fuzz::FreshFolder();
  support::WriteFile(folder / "PICTURE.PNG", parts[0]);
  support::WriteFile(folder / "PICTURE.JPG", parts[1]);
  static_cast<void>(convert::ReadPng(folder / "PICTURE.PNG"));
  static_cast<void>(convert::ReadJpeg(folder / "PICTURE.JPG"));
  return 0;
}
