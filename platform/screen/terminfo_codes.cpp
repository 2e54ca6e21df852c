#include "platform/screen/terminfo_codes.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/screen/terminal_parts.h"

namespace screen {

namespace {

struct Name {
  const char* capability;
  int params;
};

// In the order of Code.
constexpr std::array<Name, static_cast<std::size_t>(Code::kCount)> kNames = {{
    {"cup", 2}, {"hpa", 1}, {"vpa", 1}, {"cuf", 1}, {"cub", 1}, {"cuu", 1}, {"cud", 1},
    {"ich", 1}, {"dch", 1}, {"ech", 1}, {"csr", 2}, {"indn", 1}, {"rin", 1}, {"ind", 0}, {"ri", 0},
    {"setaf", 1}, {"setab", 1}, {"sgr0", 0}, {"bold", 0}, {"rev", 0}, {"clear", 0},
    {"civis", 0}, {"cnorm", 0}, {"cvvis", 0}, {"cub1", 0}, {"cr", 0}, {"sc", 0}, {"rc", 0},
}};

// A control sequence's numbers of 1 at its end may go: 1 is what each of
// the cursor, cell and scrolling sequences takes for a number left out
// (ESC [ 1 A is ESC [ A, ESC [ 19 ; 1 H is ESC [ 19 H).
std::string WithoutOnes(std::string made) {
  if (made.size() < 4 || made[0] != '\x1b' || made[1] != '[') return made;
  const char final = made.back();
  if (std::string_view("@ABCDGHPSTXdf").find(final) == std::string_view::npos) return made;
  std::string params = made.substr(2, made.size() - 3);
  if (params.find_first_not_of("0123456789;") != std::string::npos) return made;
  while (params == "1" || params.ends_with(";1")) params.erase(params.size() - (params == "1" ? 1 : 2));
  return "\x1b[" + params + final;
}

// SGR 0 alone (ncurses' sgr0 may add a character set back): the colours go
// back with the attributes.
bool ResetsColours(std::string_view reset) {
  if (reset.starts_with("\x1b(B")) reset.remove_prefix(3);
  if (reset.ends_with("\x0f")) reset.remove_suffix(1);
  return reset == "\x1b[m" || reset == "\x1b[0m";
}

}  // namespace

TerminfoCodes::TerminfoCodes() {
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    codes_[i] = curses_io::Capability(kNames[i].capability);
    if (kNames[i].params == 0) codes_[i] = curses_io::Fill(codes_[i]);
  }
  const bool colours = !Make(Code::Foreground, 1).empty() && !Make(Code::Background, 1).empty();
  traits_.colours = colours ? std::max(0, curses_io::Number("colors")) : 0;
  if (traits_.colours < 8) traits_.colours = 0;
  traits_.backColourErase = curses_io::Flag("bce");
  traits_.autoMargin = curses_io::Flag("am");
  traits_.newlineGlitch = curses_io::Flag("xenl");
  traits_.newlineReturns = curses_io::NewlineReturns();
  // The terminal's own colours are set back along with the attributes,
  // which a plain SGR 0 does by itself.
  std::string& reset = codes_[static_cast<std::size_t>(Code::Reset)];
  if (traits_.colours > 0 && !ResetsColours(reset)) reset.insert(0, curses_io::Fill(curses_io::Capability("op")));
  if (InsideMultiplexer() && Make(Code::Foreground, 1) == "\x1b[31m") UseMultiplexer(std::getenv("TMUX") != nullptr);
}

// tmux and GNU screen understand more than the descriptions they give
// their programs (screen, screen-256color, tmux-256color): both erase a
// run of cells (ECH) and show the sixteen colours (SGR 90-97, 100-107);
// tmux also erases in the background colour in use. A program inside one
// of them sees TMUX or STY set.
bool TerminfoCodes::InsideMultiplexer() { return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr; }

void TerminfoCodes::UseMultiplexer(bool tmux) {
  brightSgr_ = traits_.colours < 16;
  traits_.colours = std::max(traits_.colours, 16);
  if (tmux) traits_.backColourErase = true;
  if (codes_[static_cast<std::size_t>(Code::EraseCells)].empty()) {
    codes_[static_cast<std::size_t>(Code::EraseCells)] = "\x1b[%p1%dX";
    ownErase_ = true;
  }
}

std::string TerminfoCodes::Make(Code code, int a, int b) const {
  const std::string& raw = codes_[static_cast<std::size_t>(code)];
  const int params = kNames[static_cast<std::size_t>(code)].params;
  if (raw.empty() || params == 0) return raw;
  if (brightSgr_ && (code == Code::Foreground || code == Code::Background) && a >= 8)
    return "\x1b[" + std::to_string((code == Code::Foreground ? 90 : 100) + a - 8) + "m";
  if (ownErase_ && code == Code::EraseCells) return WithoutOnes("\x1b[" + std::to_string(a) + "X");
  std::string made = curses_io::Fill(raw, params, a, b);
  return code == Code::ScrollRegion ? made : WithoutOnes(made);
}

}  // namespace screen
