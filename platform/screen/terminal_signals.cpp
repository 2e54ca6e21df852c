// The terminal is given back on every way the process can end, and for as
// long as the process is stopped (Ctrl-Z).
#include <curses.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/screen/terminal_parts.h"

namespace curses_io {

namespace {

constexpr std::array<int, 9> kFatal = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

std::atomic<bool> active{false};
// Kept where a signal handler can write it from.
std::array<char, 256> releaseBytes{};
std::atomic<std::size_t> releaseSize{0};
std::array<struct sigaction, kFatal.size()> previous{};
bool atExitRegistered = false;

// A stop asked for (Ctrl-Z), and a continue after any stop: set by the
// handlers, which may do nothing else, and taken in the flow that draws.
std::atomic<bool> stopAsked{false};
std::atomic<bool> continued{false};
constexpr std::array<int, 2> kStops = {SIGTSTP, SIGCONT};
std::array<struct sigaction, kStops.size()> previousStops{};

extern "C" void OnStop(int) { stopAsked = true; }
extern "C" void OnContinue(int) { continued = true; }

void Restore() {
  if (!active.exchange(false)) return;
  const std::size_t size = releaseSize.load();
  if (size > 0 && ::write(STDOUT_FILENO, releaseBytes.data(), size) < 0) {
    // The terminal is gone; endwin has nothing to give back either.
  }
  endwin();
}

extern "C" void OnFatalSignal(int number) {
  Restore();
  // SA_RESETHAND gave the signal its default action back: raise it again
  // so the process ends the way it would have.
  std::raise(number);
}

}  // namespace

void GuardTerminal() {
  active = true;
  if (!atExitRegistered) {
    std::atexit(Restore);
    atExitRegistered = true;
  }
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < kFatal.size(); ++i) sigaction(kFatal[i], &action, &previous[i]);
}

void CatchStops() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, &previousStops[0]);
  action.sa_handler = OnContinue;
  sigaction(SIGCONT, &action, &previousStops[1]);
}

// The stop itself is the default action of SIGTSTP, taken here once the
// terminal is the shell's again; the process goes on from here at "fg".
bool StopIfAsked() {
  if (!stopAsked.exchange(false)) return false;
  const std::size_t size = releaseSize.load();
  if (size > 0 && ::write(STDOUT_FILENO, releaseBytes.data(), size) < 0) {
    // The terminal is gone; endwin has nothing to give back either.
  }
  endwin();
  struct sigaction stop {}, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  std::raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  continued = false;
  refresh();  // the program's modes again, and the screen cleared for drawing
  return true;
}

// Stopped and continued from outside (SIGSTOP): the shell may have set its
// own modes and written over the screen meanwhile.
bool TakeContinued() {
  if (!continued.exchange(false)) return false;
  reset_prog_mode();
  return true;
}

void SetReleaseBytes(std::string bytes) {
  releaseSize = 0;
  const std::size_t size = std::min(bytes.size(), releaseBytes.size());
  std::memcpy(releaseBytes.data(), bytes.data(), size);
  releaseSize = size;
}

void ReleaseTerminal() {
  for (std::size_t i = 0; i < kFatal.size(); ++i) sigaction(kFatal[i], &previous[i], nullptr);
  for (std::size_t i = 0; i < kStops.size(); ++i) sigaction(kStops[i], &previousStops[i], nullptr);
  Restore();
}

}  // namespace curses_io
