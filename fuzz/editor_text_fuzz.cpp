// A text file as the editor opens it: any bytes, read with F3 from the
// document folder, shown, moved through to the end and saved under its name.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_workstation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Workstation w;
  support::WriteFile(w.C() / "RIXO" / "FAX" / "DOC" / "A.TXT",
                  std::string_view(reinterpret_cast<const char*>(data), size));
  w.Run("PRAVEN", "Enter F3 Enter Ctrl-PgDn End F2 Alt-X Esc y");
  return 0;
}
