// What the terminal writer costs for one update of an 80x25 screen: a
// line of the editor's text scrolled, and the status window's line changed
// over the desktop, whose rows all look alike (the most rows a scroll
// could be made of). The codes are xterm's, written out here so that no
// terminal need be open.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/screen/cell_screen.h"
#include "platform/screen/terminal_writer.h"

namespace {

using screen::Code;

class XtermCodes : public screen::TerminalCodes {
 public:
  XtermCodes() { traits_ = {16, true, true, true, false}; }
  std::string Make(Code code, int a, int b) const override {
    const auto csi = [](const std::string& what) { return "\x1b[" + what; };
    const auto n = [](int v) { return std::to_string(v); };
    switch (code) {
      case Code::MoveTo: return csi(n(a + 1) + ";" + n(b + 1) + "H");
      case Code::Column: return csi(n(a + 1) + "G");
      case Code::Row: return csi(n(a + 1) + "d");
      case Code::Right: return csi(n(a) + "C");
      case Code::Left: return csi(n(a) + "D");
      case Code::Up: return csi(n(a) + "A");
      case Code::Down: return csi(n(a) + "B");
      case Code::InsertCells: return csi(n(a) + "@");
      case Code::DeleteCells: return csi(n(a) + "P");
      case Code::EraseCells: return csi(n(a) + "X");
      case Code::ScrollRegion: return csi(n(a + 1) + ";" + n(b + 1) + "r");
      case Code::ScrollUp: return csi(n(a) + "S");
      case Code::ScrollDown: return csi(n(a) + "T");
      case Code::Index: return "\n";
      case Code::ReverseIndex: return "\x1bM";
      case Code::Foreground: return csi((a < 8 ? "3" + n(a) : "9" + n(a - 8)) + "m");
      case Code::Background: return csi((a < 8 ? "4" + n(a) : "10" + n(a - 8)) + "m");
      case Code::Reset: return csi("m");
      case Code::Bold: return csi("1m");
      case Code::Reverse: return csi("7m");
      case Code::Clear: return csi("H") + csi("2J");
      case Code::HideCursor: return csi("?25l");
      case Code::ShowCursor: return csi("?12l") + csi("?25h");
      case Code::BlockCursor: return csi("?12;25h");
      case Code::Backspace: return "\b";
      case Code::Return: return "\r";
      case Code::SaveCursor: return "\x1b" "7";
      case Code::RestoreCursor: return "\x1b" "8";
      case Code::kCount: break;
    }
    return {};
  }
  const screen::TerminalTraits& Traits() const override { return traits_; }

 private:
  screen::TerminalTraits traits_;
};

constexpr std::uint8_t kDesktop = 0x17, kText = 0x1F, kWindow = 0x70;

void StatusWindow(screen::CellScreen& s, int page) {
  for (int r = 18; r < 24; ++r) s.Put(r, 48, std::string(30, ' '), kWindow);
  s.Put(19, 50, "Fax: Smith", kWindow);
  s.Put(20, 50, "Sending page " + std::to_string(page) + "  ", kWindow);
}

// The editor's text from line first on, above the status window.
screen::CellScreen Editor(int first) {
  screen::CellScreen s;
  s.Fill({' ', kText});
  s.Put(0, 0, std::string(80, '\xCD'), kText);
  for (int r = 1; r < 24; ++r) {
    const int line = first + r;
    s.Put(r, 0, "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog " +
                    std::string(static_cast<std::size_t>(line % 17), '-'), kText);
  }
  StatusWindow(s, 1);
  s.scrolling = {1, 17};
  return s;
}

screen::CellScreen Desktop(int page) {
  screen::CellScreen s;
  s.Fill({0xB0, kDesktop});
  StatusWindow(s, page);
  return s;
}

template <class Make>
void Updates(benchmark::State& state, Make make) {
  XtermCodes codes;
  screen::TerminalWriter writer(codes, 25, 80);
  writer.Update(make(0));
  int n = 1;
  std::size_t bytes = 0;
  for (auto _ : state) bytes += writer.Update(make(n++)).size();
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(n - 1));
}

void BM_EditorLineScrolled(benchmark::State& state) { Updates(state, Editor); }
BENCHMARK(BM_EditorLineScrolled)->Iterations(2000);  // the same updates for every build

void BM_StatusLineOverTheDesktop(benchmark::State& state) { Updates(state, Desktop); }
BENCHMARK(BM_StatusLineOverTheDesktop)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
