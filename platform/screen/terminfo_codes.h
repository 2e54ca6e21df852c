#pragma once
// The codes of the terminal ncurses has open, as its terminfo entry gives them.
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
  TerminalTraits traits_;
  // As the entry holds them; those without numbers filled in already.
  std::array<std::string, static_cast<std::size_t>(Code::kCount)> codes_;
};

}  // namespace screen
