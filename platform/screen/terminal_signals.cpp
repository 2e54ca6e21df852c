// The terminal is given back on every way the process can end.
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

void SetReleaseBytes(std::string bytes) {
  releaseSize = 0;
  const std::size_t size = std::min(bytes.size(), releaseBytes.size());
  std::memcpy(releaseBytes.data(), bytes.data(), size);
  releaseSize = size;
}

void ReleaseTerminal() {
  for (std::size_t i = 0; i < kFatal.size(); ++i) sigaction(kFatal[i], &previous[i], nullptr);
  Restore();
}

}  // namespace curses_io
