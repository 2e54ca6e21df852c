// What a program hands the driver through INT 2Fh: a control file named by
// function 01h (the first part) and a single-file block for function 15h
// (the second); then the engine runs every task they made to its end.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/cas/cas_driver.h"
#include "platform/cas/scan_source.h"

namespace {

std::int16_t Call(std::uint8_t function, pc::RegisterRecord regs) {
  regs.AX = static_cast<std::uint16_t>(0xCB00 | function);
  pc::Intr(0x2F, regs);
  return static_cast<std::int16_t>(regs.AX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  const std::filesystem::path& root = fuzz::FreshFolder();
  fuzz::WriteFile(root / "DOC" / "ECFFTR.REC", parts[0]);
  fuzz::WriteFile(root / "DOC" / "NOTE.TXT", "a line\r\n");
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

  pc::RegisterRecord regs;
  regs.DS = program.transferSegment;
  machine.Memory().WriteZ(regs.DS, 0, "C:\\DOC\\ECFFTR.REC");
  Call(0x01, regs);
  std::vector<std::uint8_t> block(255, 0);
  std::copy_n(parts[1].begin(), std::min(parts[1].size(), block.size()), block.begin());
  machine.Memory().Write(regs.DS, 0x1000, block);
  regs.DX = 0x1000;
  Call(0x15, regs);
  line.RunUntilIdle(2000);
  regs.DX = 0x2000;
  Call(0x10, regs);
  return 0;
}
