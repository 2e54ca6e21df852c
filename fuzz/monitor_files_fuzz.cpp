// The resident monitor's outside input: DORIN.INI (the first part) reloaded
// through INITFAX, then a hand-over of REPORT.FAX (its page list and what
// follows, the second part) to the destination of the third part, as the
// control socket passes it; the driver then sends what was submitted.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_workstation.h"
#include "monitor/installation.h"
#include "platform/cas/engine/instant_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 3);
  fuzz::Workstation w;
  const std::filesystem::path fax = w.C() / "RIXO" / "FAX";
  support::WriteFile(w.C() / "PAGE1.PCX", "not a picture");
  support::WriteFile(w.C() / "PAGE2.PAG", "a page of text\r\n");
  w.Run("TIVORA", "");
  support::WriteFile(fax / "DORIN.INI", parts[0]);
  static_cast<void>(w.CallEntry(monitor::kReloadEntry));
  support::WriteFile(fax / "REPORT.FAX", parts[1]);
  const std::string destination = parts[2].substr(0, 255);
  try {
    static_cast<void>(w.CallEntry(monitor::kMonitorEntry, {pc::CountedString<255>("REPORT"), pc::CountedString<255>(destination)}));
  } catch (const screen::KeysExhausted&) {
    // an error box waits for a key
  }
  if (cas::CasDriver* driver = w.ws->Driver())
    dynamic_cast<cas::InstantEngine&>(driver->LineEngine()).RunUntilIdle(2000);
  return 0;
}
