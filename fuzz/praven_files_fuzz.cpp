// PRAVEN's files as it finds them on the disk: PRAVEN.INI (the first part)
// read at start-up, and the group file A.FAX (the second part) chosen in the
// send form with F9, previewed and loaded into the form.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_workstation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  fuzz::Workstation w;
  const std::filesystem::path fax = w.C() / "RIXO" / "FAX";
  support::WriteFile(fax / "PRAVEN.INI", parts[0]);
  support::WriteFile(fax / "GROUP" / "A.FAX", parts[1]);
  w.Run("PRAVEN", "Down Enter F9 Enter Enter Esc y Esc y");
  return 0;
}
