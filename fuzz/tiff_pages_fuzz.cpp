// A TIFF file as `rixo send`, `rixo view` and the driver read it: the
// driver's TIFF Class F reader (the pages of a received or a remote fax),
// and the converter's reader of any TIFF picture.
#include <cstddef>
#include <cstdint>

#include "apps/convert/tiff_pages.h"
#include "fuzz/fuzz_input.h"
#include "platform/cas/pages/fax_tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fuzz::FreshFolder() / "PAGES.TIF";
  support::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
  static_cast<void>(cas::ReadFaxTiff(file));
  static_cast<void>(cas::ReadFaxDocument(file));
  static_cast<void>(convert::TiffPages(file, convert::ConvertLimits{}, [](convert::FaxPage&&) { return true; }));
  return 0;
}
