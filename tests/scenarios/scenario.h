#pragma once
// A whole workstation on the headless front end, over a fresh drive C: in
// a temporary folder: keys in, then the screen, the files and the driver's
// queue out.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/rixo/workstation.h"
#include "platform/screen/headless.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_date.h"

namespace scenario {

using support::TempFolder;

struct Scenario {
  explicit Scenario(rixo::HostOptions options = {}, rixo::BootSettings settings = Defaults()) {
    std::filesystem::create_directories(c.Path());
    keys.SetIdleLimit(std::chrono::milliseconds(300));
    settings.defaultDriveC = c.Path();
    ws = std::make_unique<rixo::Workstation>(std::move(options), keys, std::move(settings));
    bootError = ws->Boot();
  }

  static rixo::BootSettings Defaults() {
    rixo::BootSettings settings;
    settings.engine = cas::EngineChoice::kInstant;
    settings.heapBudget = 256 * 1024;
    settings.fixedClock = support::kTestDate;
    settings.environment.tick = std::chrono::milliseconds(1);
    return settings;
  }

  // A host path on drive C:, from a DOS-style relative path ("RIXO/FAX").
  std::filesystem::path C(const std::string& relative = "") const { return c.Path() / relative; }

  std::string Screen() const { return keys.Text(); }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  TempFolder c{"rixo-test"};
  screen::HeadlessFrontEnd keys;
  std::unique_ptr<rixo::Workstation> ws;
  std::string bootError;
};

}  // namespace scenario
