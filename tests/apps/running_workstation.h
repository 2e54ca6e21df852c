#pragma once
// The real rixo running headless in the background, as a user's
// workstation runs beside the shell: its own data and runtime folders, its
// keys from a pipe that stays open until it is told to quit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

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
    int keys[2];
    if (pipe(keys) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, keys[0], 0);
    posix_spawn_file_actions_addclose(&actions, keys[1]);
    const std::string log = (folder_.Path() / "rixo.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + (folder_.Path() / "data").string(),
                                    "XDG_RUNTIME_DIR=" + Runtime().string()};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "XDG_", 4) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(keys[0]);
    keys_ = keys[1];
    if (spawned != 0) {
      pid_ = -1;
      return false;
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
      for (const auto& entry : std::filesystem::directory_iterator(Runtime()))
        if (entry.is_socket()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Esc and yes to the fax menu's question; killed when it does not end.
  void Stop() {
    if (pid_ <= 0) return;
    const char quit[] = "\x1b\x1by";
    if (write(keys_, quit, sizeof quit - 1) < 0) {}
    close(keys_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    pid_ = -1;
  }

 private:
  TempFolder folder_{"rixo-ws"};
  pid_t pid_ = -1;
  int keys_ = -1;
};

}  // namespace support
