#pragma once
// The whole workstation of the tests, for the fuzz targets whose input is a
// file the programs read: no idle time anywhere, and a program that runs out
// of keys ends.
#include <chrono>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tests/support/workstation_pc.h"

namespace fuzz {

struct Workstation : support::WorkstationPc {
  Workstation() : WorkstationPc({}, Settings()) {
    keys.SetIdleTick(std::chrono::milliseconds(0));
    keys.SetIdleLimit(std::chrono::milliseconds(0));
    if (!bootError.empty()) __builtin_trap();
  }

  static rixo::BootSettings Settings() {
    rixo::BootSettings settings = Defaults();
    settings.environment.tick = std::chrono::milliseconds(0);
    return settings;
  }

  // Runs a program with these keys; running out of them ends it too.
  void Run(const std::string& commandLine, std::string_view script) {
    keys.PushScript(script);
    try {
      ws->Run(commandLine);
    } catch (const screen::KeysExhausted&) {
    }
  }
};

}  // namespace fuzz
