#pragma once
// The real rixo running headless in the background, as a user's
// workstation runs beside the shell: its own data and runtime folders, its
// keys from a pipe that stays open until it is told to quit.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "apps/rixo/control_socket.h"
#include "tests/support/host_process.h"
#include "tests/support/temp_folder.h"

namespace support {

// The user a workstation of another user's runs as in the tests: nobody
// when the tests run as root, else the tests' own user.
inline std::string OtherWorkstationUser() {
  if (geteuid() == 0) return "nobody";
  const passwd* me = getpwuid(geteuid());
  return me ? me->pw_name : "";
}

class RunningWorkstation {
 public:
  RunningWorkstation() : RunningWorkstation("") {}
  // As user (the test being root): its folders are that user's, and its
  // socket is in that user's private folder in /tmp, as for a user who has
  // no session folder.
  explicit RunningWorkstation(const std::string& user) {
    std::filesystem::create_directories(DriveC() / "CAS");
    std::filesystem::create_directories(Runtime());
    std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all);
    const passwd* other = user.empty() ? nullptr : getpwnam(user.c_str());
    if (!other || other->pw_uid == geteuid()) return;
    user_ = std::make_pair(other->pw_uid, other->pw_gid);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
      static_cast<void>(chown(entry.path().c_str(), other->pw_uid, other->pw_gid));
    static_cast<void>(chown(folder_.Path().c_str(), other->pw_uid, other->pw_gid));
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
    std::vector<std::string> env = {"XDG_DATA_HOME=" + (folder_.Path() / "data").string()};
    if (!user_) env.push_back("XDG_RUNTIME_DIR=" + Runtime().string());
    host_ = std::make_unique<HostProcess>(std::vector<std::string>{}, env, folder_.Path(), program, user_);
    if (host_->Pid() <= 0) return false;
    // Its own socket: another user's folder in /tmp holds other tests' too.
    const std::filesystem::path socket = SocketFolder() / rixo::ControlSocketName(DriveC());
    return Eventually([&] { return std::filesystem::is_socket(socket); }, deadline);
  }
  // Where its control socket is.
  std::filesystem::path SocketFolder() const {
    return user_ ? std::filesystem::path("/tmp/rixo-" + std::to_string(user_->first)) : Runtime();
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
  std::optional<std::pair<uid_t, gid_t>> user_;
  std::unique_ptr<HostProcess> host_;
};

}  // namespace support
