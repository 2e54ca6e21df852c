#pragma once
// A whole workstation on the headless front end over the scratch folder as
// drive C:, with the instant engine and a fixed clock, for the fuzz targets
// whose input is a file the programs read.
#include <memory>
#include <string>
#include <string_view>

#include "apps/rixo/workstation.h"
#include "fuzz/fuzz_input.h"
#include "platform/screen/headless.h"
#include "tests/support/test_date.h"

namespace fuzz {

struct Workstation {
  Workstation() : c(FreshFolder()) {
    keys.SetIdleTick(std::chrono::milliseconds(0));
    keys.SetIdleLimit(std::chrono::milliseconds(0));
    rixo::BootSettings settings;
    settings.defaultDriveC = c;
    settings.engine = cas::EngineChoice::kInstant;
    settings.heapBudget = 256 * 1024;
    settings.fixedClock = support::kTestDate;
    settings.environment.tick = std::chrono::milliseconds(0);
    ws = std::make_unique<rixo::Workstation>(rixo::HostOptions{}, keys, std::move(settings));
    if (!ws->Boot().empty()) __builtin_trap();
  }

  // Runs a program with these keys; running out of them ends it too.
  void Run(const std::string& commandLine, std::string_view script) {
    keys.PushScript(script);
    try {
      ws->Run(commandLine);
    } catch (const screen::KeysExhausted&) {
    }
  }

  std::filesystem::path c;
  screen::HeadlessFrontEnd keys;
  std::unique_ptr<rixo::Workstation> ws;
};

}  // namespace fuzz
