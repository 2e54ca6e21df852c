#pragma once
// The CAS driver alone on INT 2Fh over the scratch folder as drive C:, with
// the instant engine and the fixed clock, and a program whose transfer
// buffer carries names and blocks to it: for the fuzz targets whose input
// is what the driver reads.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "platform/cas/driver/cas_driver.h"
#include "platform/cas/scan/scan_source.h"
#include "tests/support/machine_pc.h"
#include "tests/support/test_date.h"
#include "platform/cas/engine/instant_engine.h"
#include "platform/cas/scan/generated_scanner.h"

namespace fuzz {

struct Driver : support::MachinePc {
  // The files of the run are written into root before the driver boots.
  explicit Driver(const std::filesystem::path& c) : root(c) {
    drives.Map('C', root);
    machine.Clock().SetFixed(support::kTestDate);
    StartProgram("FUZZ");
  }

  void Boot() {
    auto made = std::make_unique<cas::InstantEngine>(nullptr, cas::MakeGeneratedScanner());
    engine = made.get();
    driver = std::make_unique<cas::CasDriver>(machine, drives, "C:\\CAS\\", std::move(made));
    driver->Install();
  }

  // INT 2Fh function AL of the driver; what it answered in AX.
  static std::int16_t Call(std::uint8_t function, pc::RegisterRecord regs) {
    regs.AX = static_cast<std::uint16_t>(0xCB00 | function);
    pc::Intr(0x2F, regs);
    return static_cast<std::int16_t>(regs.AX);
  }

  std::filesystem::path root;
  dos::DriveMap drives;
  std::unique_ptr<cas::CasDriver> driver;
  cas::InstantEngine* engine = nullptr;
};

}  // namespace fuzz
