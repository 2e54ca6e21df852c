// What a program hands the driver through INT 2Fh: a control file named by
// function 01h (the first part) and a single-file block for function 15h
// (the second); then the engine runs every task they made to its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  fuzz::Driver d(fuzz::FreshFolder());
  support::WriteFile(d.root / "DOC" / "ECFFTR.REC", parts[0]);
  support::WriteFile(d.root / "DOC" / "NOTE.TXT", "a line\r\n");
  d.Boot();

  pc::RegisterRecord regs;
  regs.DS = d.program->transferSegment;
  d.machine.Memory().WriteZ(regs.DS, 0, "C:\\DOC\\ECFFTR.REC");
  d.Call(0x01, regs);
  std::vector<std::uint8_t> block(255, 0);
  std::copy_n(parts[1].begin(), std::min(parts[1].size(), block.size()), block.begin());
  d.machine.Memory().Write(regs.DS, 0x1000, block);
  regs.DX = 0x1000;
  d.Call(0x15, regs);
  d.engine->RunUntilIdle(2000);
  regs.DX = 0x2000;
  d.Call(0x10, regs);
  return 0;
}
