#include "platform/screen/terminfo_codes.h"

#include <algorithm>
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
  // The terminal's own colours are set back along with the attributes.
  if (traits_.colours > 0) codes_[static_cast<std::size_t>(Code::Reset)].insert(0, curses_io::Fill(curses_io::Capability("op")));
}

std::string TerminfoCodes::Make(Code code, int a, int b) const {
  const std::string& raw = codes_[static_cast<std::size_t>(code)];
  const int params = kNames[static_cast<std::size_t>(code)].params;
  if (raw.empty() || params == 0) return raw;
  std::string made = curses_io::Fill(raw, params, a, b);
  return code == Code::ScrollRegion ? made : WithoutOnes(made);
}

}  // namespace screen
