// The terminal is given back on every way the process can end.
#include <curses.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/screen/terminal_parts.h"

namespace curses_io {

namespace {

constexpr std::array<int, 9> kFatal = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

std::atomic<bool> active{false};
std::array<struct sigaction, kFatal.size()> previous{};
bool atExitRegistered = false;

void Restore() {
  if (active.exchange(false)) endwin();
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

void ReleaseTerminal() {
  for (std::size_t i = 0; i < kFatal.size(); ++i) sigaction(kFatal[i], &previous[i], nullptr);
  Restore();
}

}  // namespace curses_io
