#pragma once
// The plain DOS screen: an 80x25 text console that scrolls, where the
// programs' standard output goes, reading its input from the keyboard.
#include <optional>
#include <string_view>

#include "platform/dos/console.h"
#include "platform/screen/cell_screen.h"

namespace env {

class Display;
class KeyboardModule;

class DosScreen : public dos::Console {
 public:
  DosScreen(Display& display, KeyboardModule& keyboard);

  // CR, LF, BS (back without erasing), BEL (rings) and TAB (to the next
  // multiple of 8) act as on a PC; every other byte is shown.
  void Write(std::string_view bytes) override;
  // An extended key reads as 0 and then its scan code, as DOS gives it.
  int ReadChar() override;

  const screen::CellScreen& Screen() const { return screen_; }

 private:
  void Put(char c);
  void NewLine();

  Display& display_;
  KeyboardModule& keyboard_;
  screen::CellScreen screen_;
  std::optional<int> pendingScan_;
};

}  // namespace env
