#pragma once
// The whole workstation as rixo boots it, on the headless front end over a
// fresh drive C: in a temporary folder. The host builds its own PC, DOS and
// environment, so this step holds the host, not the pieces: keys in, then
// the screen, the files and the driver's queue out.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "apps/rixo/workstation.h"
#include "platform/screen/headless.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_date.h"

namespace support {

struct WorkstationPc {
  explicit WorkstationPc(rixo::HostOptions options = {}, rixo::BootSettings settings = Defaults()) {
    keys.SetIdleLimit(std::chrono::milliseconds(300));
    settings.defaultDriveC = c.Path();
    ws = std::make_unique<rixo::Workstation>(std::move(options), keys, std::move(settings));
    bootError = ws->Boot();
  }

  static rixo::BootSettings Defaults() {
    rixo::BootSettings settings;
    settings.engine = cas::EngineChoice::kInstant;
    settings.heapBudget = 256 * 1024;
    settings.fixedClock = kTestDate;
    settings.environment.tick = std::chrono::milliseconds(1);
    return settings;
  }

  // A host path on drive C:, from a DOS-style relative path ("RIXO/FAX").
  std::filesystem::path C(const std::string& relative = "") const { return c.Path() / relative; }

  std::string Screen() const { return keys.Text(); }

  // What the keyboard module does while a program waits for a key: run its
  // background chain once. Then the screen as it shows.
  void Poll() {
    env::BackgroundProc chain;
    ws->Environment().Keyboard().GetBackgroundProc(chain);
    if (chain) chain();
    ws->Environment().Present();
  }

  bool EntryPresent(std::string_view name) { return ws->Environment().Services().EntryPresent(name); }
  // Calls a named entry as another program would; false when there is none.
  [[nodiscard]] bool CallEntry(std::string_view name, const env::EntryArgs& args = {}) {
    env::EntryProc entry;
    ws->Environment().Services().GetEntry(name, entry);
    if (!entry) return false;
    entry(args);
    ws->Environment().Present();
    return true;
  }

  TempFolder c{"rixo-test"};
  screen::HeadlessFrontEnd keys;
  std::unique_ptr<rixo::Workstation> ws;
  std::string bootError;
};

}  // namespace support
