#pragma once
// The codes of the terminal ncurses has open, as its terminfo entry gives
// them, and inside tmux or GNU screen what they are known to do beyond it.
#include <array>
#include <string>

#include "platform/screen/terminal_codes.h"

namespace screen {

class TerminfoCodes : public TerminalCodes {
 public:
  // Reads the entry once; the terminal must be open.
  TerminfoCodes();
  std::string Make(Code code, int a = 0, int b = 0) const override;
  const TerminalTraits& Traits() const override { return traits_; }

 private:
  static bool InsideMultiplexer();
  void UseMultiplexer(bool tmux);

  TerminalTraits traits_;
  bool brightSgr_ = false;  // colours 8-15 as SGR 90-97 and 100-107
  bool ownErase_ = false;   // ECH, which the entry lacks
  // As the entry holds them; those without numbers filled in already.
  std::array<std::string, static_cast<std::size_t>(Code::kCount)> codes_;
};

}  // namespace screen
