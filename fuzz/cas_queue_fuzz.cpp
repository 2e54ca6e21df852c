// The queue the driver finds at boot: QUEUE.IDX (the first part) and the
// control files of events 1, 2 and 3 (the next parts). The driver then
// lists every queue, reports the current event and runs what is due.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 4);
  fuzz::Driver d(fuzz::FreshFolder());
  const std::filesystem::path queue = d.root / "CAS" / "QUEUE";
  support::WriteFile(queue / "QUEUE.IDX", parts[0]);
  for (int handle = 1; handle <= 3; ++handle)
    if (!parts[handle].empty()) support::WriteFile(queue / ("E0000" + std::to_string(handle) + ".CTL"), parts[handle]);
  support::WriteFile(d.root / "NOTE.TXT", "a line\r\n");
  d.Boot();

  for (std::uint8_t q = 0; q < 3; ++q) {
    pc::RegisterRecord regs;
    regs.CX = 0xFFFF;
    regs.DX = q;
    for (std::int16_t found = d.Call(0x05, regs); found == 0; found = d.Call(0x06, regs)) {
    }
  }
  pc::RegisterRecord regs;
  regs.DS = d.program->transferSegment;
  d.Call(0x10, regs);
  d.engine->RunUntilIdle(2000);
  return 0;
}
