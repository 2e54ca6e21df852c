#pragma once
// The real terminal: ncurses takes it over, reads the keys (turned into key
// texts) and gives it back; the terminal writer draws the 80x25 screen in
// its top-left corner with the codes of its terminfo entry: CP437 shown as
// Unicode, the 16 PC colours, the cursor where the screen puts it. The
// terminal is left as it was found on every end: destruction, exit, and the
// fatal signals (the handler restores it and raises the signal again); and
// while the process is stopped (Ctrl-Z), after which it is drawn whole
// again, as it is after a resize or Ctrl-L.
#include <chrono>
#include <memory>
#include <optional>

#include "platform/screen/front_end.h"

namespace screen {

class TerminalFrontEnd : public FrontEnd {
 public:
  // Takes over the terminal on standard input and output.
  TerminalFrontEnd();
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Standard input and output are a terminal this front end can use.
  static bool Usable();

  void Present(const CellScreen& screen) override;
  bool KeyReady() override;
  std::optional<pc::KeyText> TakeKey() override;
  void WaitForInput(std::chrono::milliseconds tick) override;
  void WaitForInput(std::chrono::milliseconds tick, const std::vector<int>& alsoWake) override;
  bool InputEnded() override { return false; }
  void Bell() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace screen
