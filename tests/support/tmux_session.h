#pragma once
// A program in a real terminal for end-to-end tests: tmux runs it, send-keys
// types, capture-pane reads the screen. The session ends with the object.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace support {

inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

inline bool TmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& name) : name_(name + "-" + std::to_string(::getpid())) {}
  ~TmuxSession() { Shell("tmux kill-session -t " + name_); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // command runs in a shell; after it ends the pane says "ENDED <code>".
  void Start(const std::string& command, int columns = 100, int rows = 30) {
    Shell("tmux new-session -d -s " + name_ + " -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
          " \"env TERM=xterm-256color LANG=C.UTF-8 " + command + "; echo ENDED \\$?; sleep 60\"");
  }
  std::string Pane(bool escapes = false) const {
    return Shell(std::string("tmux capture-pane -p ") + (escapes ? "-e " : "") + "-t " + name_);
  }
  // A tmux format of the pane: "#{cursor_x},#{cursor_y}" says where its cursor is.
  std::string Format(const std::string& format) const {
    return Shell("tmux display-message -p -t " + name_ + " '" + format + "'");
  }
  void Keys(const std::string& keys) const { Shell("tmux send-keys -t " + name_ + " " + keys); }
  void Resize(int columns, int rows) const {
    Shell("tmux resize-window -t " + name_ + " -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  // The pane once it holds text, or what it holds after about five seconds.
  std::string PaneWith(const std::string& text) const {
    std::string pane;
    for (int i = 0; i < 100; ++i) {
      pane = Pane();
      if (pane.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pane;
  }

 private:
  std::string name_;
};

}  // namespace support
