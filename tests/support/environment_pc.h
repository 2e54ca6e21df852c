#pragma once
// A PC with DOS and, when the test asks for it, the real RIXO environment
// over a headless screen: the environment's console for DOS, its cursor,
// keys and speaker for the BIOS, its service table in vector 0FEh.
#include <memory>
#include <string_view>

#include "platform/bios/bios.h"
#include "platform/env/environment.h"
#include "platform/screen/headless.h"
#include "tests/support/dos_pc.h"

namespace support {

// kMade: the screen, console and BIOS devices are the environment's, but a
// program finds no environment in vector 0FEh.
enum class WithEnvironment { kNone, kMade, kInstalled };

struct EnvironmentPc : DosPc {
  explicit EnvironmentPc(std::string_view prefix, WithEnvironment with = WithEnvironment::kInstalled,
                         const env::EnvironmentOptions& options = {})
      : DosPc(prefix) {
    if (with == WithEnvironment::kNone) return;
    term = std::make_unique<screen::HeadlessFrontEnd>();
    environment = std::make_unique<env::Environment>(*term, options);
    if (with == WithEnvironment::kInstalled) environment->Install(machine);
    bios::InstallBios(machine, environment->BiosDevices());
    UseConsole(environment->Console());
  }
  ~EnvironmentPc() { scope.reset(); }

  screen::HeadlessFrontEnd& Term() { return *term; }
  env::Environment& Environment() { return *environment; }

  std::unique_ptr<screen::HeadlessFrontEnd> term;
  std::unique_ptr<env::Environment> environment;
};

}  // namespace support
