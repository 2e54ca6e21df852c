#include "platform/screen/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/screen/cp437.h"
#include "platform/screen/key_stream.h"
#include "platform/screen/terminal_parts.h"

namespace screen {

namespace {

std::optional<pc::KeyText> DecodeEscape(std::string_view sequence) {
  KeyStreamDecoder decoder;
  decoder.Feed(sequence);
  decoder.Finish();
  return decoder.Next();
}

constexpr curses_io::KeyDecoders kDecoders{&UnicodeToCp437, &DecodeEscape};

}  // namespace

struct TerminalFrontEnd::State {
  std::deque<pc::KeyText> pending;
  CellScreen last;          // the screen as the environment last gave it
  std::vector<bool> drawn;  // rows of `last` the terminal shows as they are
  bool tooSmall = false;

  void Draw(bool all);
  void CheckSize();
  void Pump(int waitMs) {
    if (curses_io::ReadKeys(waitMs, pending, kDecoders)) Draw(true);
  }
};

// A terminal smaller than the screen shows one line saying so instead.
void TerminalFrontEnd::State::CheckSize() {
  const bool small = curses_io::Lines() < last.Rows() || curses_io::Columns() < last.Columns();
  if (small || small != tooSmall) {
    curses_io::Erase();
    drawn.assign(drawn.size(), false);
  }
  tooSmall = small;
  if (!tooSmall) return;
  const std::string message = "The terminal is " + std::to_string(curses_io::Columns()) + "x" +
                              std::to_string(curses_io::Lines()) + "; the workstation needs " +
                              std::to_string(last.Columns()) + "x" + std::to_string(last.Rows()) + ".";
  curses_io::PutText(0, 0, std::string_view(message).substr(0, static_cast<std::size_t>(curses_io::Columns())));
}

void TerminalFrontEnd::State::Draw(bool all) {
  if (all) drawn.assign(drawn.size(), false);
  CheckSize();
  if (!tooSmall) {
    for (int row = 0; row < last.Rows(); ++row) {
      if (drawn[static_cast<std::size_t>(row)]) continue;
      for (int column = 0; column < last.Columns(); ++column) {
        const Cell& cell = last.At(row, column);
        curses_io::PutCell(row, column, Cp437ToUnicode(cell.character), cell.attribute);
      }
      drawn[static_cast<std::size_t>(row)] = true;
    }
  }
  const Cursor& c = last.cursor;
  curses_io::ShowCursor(!tooSmall && c.visible && last.Contains(c.row, c.column), c.shape, c.row, c.column);
  curses_io::Refresh();
}

bool TerminalFrontEnd::Usable() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term && *term && std::strcmp(term, "dumb") != 0;
}

TerminalFrontEnd::TerminalFrontEnd() : state_(std::make_unique<State>()) {
  if (!curses_io::Open()) throw std::runtime_error("the terminal cannot be used");
  state_->drawn.assign(static_cast<std::size_t>(state_->last.Rows()), false);
  state_->Draw(true);
}

TerminalFrontEnd::~TerminalFrontEnd() { curses_io::Close(); }

void TerminalFrontEnd::Present(const CellScreen& screen) {
  State& s = *state_;
  if (screen.Rows() != s.last.Rows() || screen.Columns() != s.last.Columns()) {
    s.drawn.assign(static_cast<std::size_t>(screen.Rows()), false);
  } else {
    for (int row = 0; row < screen.Rows(); ++row) {
      const auto next = screen.Row(row), old = s.last.Row(row);
      if (!std::equal(next.begin(), next.end(), old.begin())) s.drawn[static_cast<std::size_t>(row)] = false;
    }
  }
  s.last = screen;
  s.Draw(false);
}

bool TerminalFrontEnd::KeyReady() {
  if (state_->pending.empty()) state_->Pump(0);
  return !state_->pending.empty();
}

std::optional<pc::KeyText> TerminalFrontEnd::TakeKey() {
  if (!KeyReady()) return std::nullopt;
  const pc::KeyText key = state_->pending.front();
  state_->pending.pop_front();
  return key;
}

void TerminalFrontEnd::WaitForInput(std::chrono::milliseconds tick) {
  if (state_->pending.empty()) state_->Pump(static_cast<int>(tick.count()));
}

void TerminalFrontEnd::WaitForInput(std::chrono::milliseconds tick, const std::vector<int>& alsoWake) {
  if (!state_->pending.empty()) return;
  if (alsoWake.empty()) return WaitForInput(tick);
  std::vector<pollfd> watch{{STDIN_FILENO, POLLIN, 0}};
  for (int fd : alsoWake) watch.push_back({fd, POLLIN, 0});
  ::poll(watch.data(), watch.size(), static_cast<int>(tick.count()));
  state_->Pump(0);
}

void TerminalFrontEnd::Bell() { curses_io::Beep(); }

}  // namespace screen
