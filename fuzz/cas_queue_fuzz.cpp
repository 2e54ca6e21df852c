// The queue the driver finds at boot: QUEUE.IDX (the first part) and the
// control files of events 1, 2 and 3 (the next parts). The driver then
// lists every queue, reports the current event and runs what is due.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/cas/cas_driver.h"
#include "platform/cas/scan_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 4);
  const std::filesystem::path& root = fuzz::FreshFolder();
  const std::filesystem::path queue = root / "CAS" / "QUEUE";
  fuzz::WriteFile(queue / "QUEUE.IDX", parts[0]);
  for (int handle = 1; handle <= 3; ++handle)
    if (!parts[handle].empty()) fuzz::WriteFile(queue / ("E0000" + std::to_string(handle) + ".CTL"), parts[handle]);
  fuzz::WriteFile(root / "NOTE.TXT", "a line\r\n");
  dos::DriveMap drives;
  drives.Map('C', root);
  pc::Machine machine;
  machine.Clock().SetFixed(pc::DateTime{2024, 5, 1, 10, 0, 0});
  pc::ProgramContext& program = machine.NewProgram("FUZZ", "");
  pc::ProgramScope scope(program);
  auto engine = std::make_unique<cas::InstantEngine>(nullptr, cas::MakeGeneratedScanner());
  cas::InstantEngine& line = *engine;
  cas::CasDriver driver(machine, drives, "C:\\CAS\\", std::move(engine));
  driver.Install();

  for (std::uint8_t q = 0; q < 3; ++q) {
    pc::RegisterRecord regs;
    regs.AX = 0xCB05;
    regs.CX = 0xFFFF;
    regs.DX = q;
    for (pc::Intr(0x2F, regs); regs.AX == 0; pc::Intr(0x2F, regs)) regs.AX = 0xCB06;
  }
  pc::RegisterRecord regs;
  regs.AX = 0xCB10;
  regs.DS = program.transferSegment;
  pc::Intr(0x2F, regs);
  line.RunUntilIdle(2000);
  return 0;
}
