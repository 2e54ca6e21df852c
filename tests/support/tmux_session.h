#pragma once
// A program in a real terminal for end-to-end tests: tmux runs it, send-keys
// types, capture-pane reads the screen. The session ends with the object.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Each session has a tmux server of its own: on one shared server, the last
// session's end stops the server while another test may be starting one.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& name)
      : name_(name + "-" + std::to_string(::getpid())),
        socket_((std::filesystem::temp_directory_path() / ("tmux-" + name_)).string()) {}
  ~TmuxSession() {
    Shell(Tmux() + "kill-server");
    std::error_code ignored;
    std::filesystem::remove(socket_, ignored);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // command runs in a shell; after it ends the pane says "ENDED <code>".
  void Start(const std::string& command, int columns = 100, int rows = 30) {
    Shell(Tmux() + "new-session -d -s " + name_ + " -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
          " \"env TERM=xterm-256color LANG=C.UTF-8 " + command + "; echo ENDED \\$?; sleep 60\"");
  }
  // An interactive shell with job control, to type a program's command
  // line into, stop it (C-z) and take it on again (fg).
  void StartShell(int columns = 100, int rows = 30) {
    Shell(Tmux() + "new-session -d -s " + name_ + " -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
          " \"env TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile -i\"");
  }
  // The pane's terminal device, to write to it as another program would.
  std::string PaneTty() const {
    std::string tty = Format("#{pane_tty}");
    while (!tty.empty() && (tty.back() == '\n' || tty.back() == ' ')) tty.pop_back();
    return tty;
  }
  std::string Pane(bool escapes = false) const {
    return Shell(Tmux() + "capture-pane -p " + (escapes ? "-e " : "") + "-t " + name_);
  }
  // A tmux format of the pane: "#{cursor_x},#{cursor_y}" says where its cursor is.
  std::string Format(const std::string& format) const {
    return Shell(Tmux() + "display-message -p -t " + name_ + " '" + format + "'");
  }
  void Keys(const std::string& keys) const { Shell(Tmux() + "send-keys -t " + name_ + " " + keys); }
  void Resize(int columns, int rows) const {
    Shell(Tmux() + "resize-window -t " + name_ + " -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  // The pane once it holds text, or what it holds after half a minute (a
  // loaded machine may take seconds to start a program).
  std::string PaneWith(const std::string& text) const { return PaneOnce(text, true); }
  // The pane once text has gone from it (or after 30 s).
  std::string PaneWithout(const std::string& text) const { return PaneOnce(text, false); }

 private:
  std::string PaneOnce(const std::string& text, bool shown) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string pane = Pane();
    while ((pane.find(text) != std::string::npos) != shown && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pane = Pane();
    }
    return pane;
  }
  std::string Tmux() const { return "tmux -S '" + socket_ + "' "; }
  std::string name_, socket_;
};

}  // namespace support
