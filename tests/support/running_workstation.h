#pragma once
// The real rixo running headless in the background, as a user's
// workstation runs beside the shell: its own data and runtime folders, its
// keys from a pipe that stays open until it is told to quit.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/host_process.h"
#include "tests/support/temp_folder.h"

namespace support {

class RunningWorkstation {
 public:
  RunningWorkstation() {
    std::filesystem::create_directories(DriveC() / "CAS");
    std::filesystem::create_directories(Runtime());
    std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all);
  }
  ~RunningWorkstation() { Stop(); }
  RunningWorkstation(const RunningWorkstation&) = delete;
  RunningWorkstation& operator=(const RunningWorkstation&) = delete;

  std::filesystem::path DriveC() const { return folder_.Path() / "data" / "rixo" / "C"; }
  std::filesystem::path Runtime() const { return folder_.Path() / "run"; }
  std::filesystem::path Remote() const { return DriveC() / "CAS" / "QUEUE" / "REMOTE"; }
  // The environment a command beside this workstation runs with.
  std::string Env() const {
    return "env XDG_DATA_HOME=" + (folder_.Path() / "data").string() + " XDG_RUNTIME_DIR=" + Runtime().string() + " ";
  }

  // Boots rixo and waits until its control socket is there. False when it
  // did not come up within the deadline.
  bool Start(const std::string& program, std::chrono::seconds deadline = std::chrono::seconds(30)) {
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + (folder_.Path() / "data").string(),
                                          "XDG_RUNTIME_DIR=" + Runtime().string()};
    host_ = std::make_unique<HostProcess>(std::vector<std::string>{}, env, folder_.Path(), program);
    if (host_->Pid() <= 0) return false;
    return Eventually(
        [&] {
          for (const auto& entry : std::filesystem::directory_iterator(Runtime()))
            if (entry.is_socket()) return true;
          return false;
        },
        deadline);
  }

  // Esc and yes to the fax menu's question; killed when it does not end.
  void Stop() {
    if (!host_) return;
    host_->Type("\x1b\x1by");
    host_->EndInputWithin(std::chrono::seconds(10));
    host_.reset();
  }

 private:
  TempFolder folder_{"rixo-ws"};
  std::unique_ptr<HostProcess> host_;
};

}  // namespace support
