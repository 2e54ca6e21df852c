/*
 * Connects the front end to ncurses for input and to the terminal writer for output. Present
 * stores the screen in State and draws it once a program has asked for a key; reading keys goes
 * through State::Pump, which fills pending and redraws everything when ReadKeys says so. The
 * terminal must be open before State is made and is released through the writer before it is
 * closed.
 */
#include "platform/screen/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/screen/key_stream.h"
#include "platform/screen/terminal_parts.h"
#include "platform/screen/terminal_writer.h"
#include "platform/screen/terminfo_codes.h"

namespace screen {

namespace {

// A new decoder for each call, finished at once, so a cut-off sequence gives nothing instead of
// waiting. Only the first key is returned.
std::optional<pc::KeyText> DecodeEscape(std::string_view sequence) {
  KeyStreamDecoder decoder;
  decoder.Feed(sequence);
  decoder.Finish();
  return decoder.Next();
}

constexpr curses_io::KeyDecoders kDecoders{&text::UnicodeToCp437, &DecodeEscape};

}  // namespace

struct TerminalFrontEnd::State {
  std::deque<pc::KeyText> pending;
  CellScreen last;  // the screen as the environment last gave it
  // Has to stand before writer, which is constructed from it.
  TerminfoCodes codes;
  TerminalWriter writer{codes, curses_io::Lines(), curses_io::Columns()};
  bool tooSmall = false;
  bool shown = false;  // the terminal shows `last`
  // Nothing is drawn until a program first asks for a key: the screens of
  // the boot (the empty desktop, the DOS screen with TIVORA's message) are
  // gone before anyone could read them, and only cost bytes.
  bool asked = false;

  void Draw(bool anew);
  void Asked() {
    if (asked) return;
    asked = true;
    // With no rows, no screen has been presented yet and there is nothing to draw.
    if (last.Rows() > 0 && !shown) Draw(false);
  }
  void Pump(int waitMs) {
    // Draws the held-back screen before the wait, so that the user sees what the program is
    // asking.
    Asked();
    // True after a resize, Ctrl-L or a stop and continue, when the terminal's contents can no
    // longer be relied on.
    if (curses_io::ReadKeys(waitMs, pending, kDecoders)) Draw(true);
  }
};

// A terminal smaller than the screen shows one line saying so instead.
void TerminalFrontEnd::State::Draw(bool anew) {
  // The writer must forget what it drew and learn the current size before Update, which would
  // otherwise build on a picture that may be gone.
  if (anew) {
    curses_io::Refresh();
    writer.Forget(curses_io::Lines(), curses_io::Columns());
    curses_io::SetReleaseBytes(writer.Release());
    shown = false;
  }
  const bool small = curses_io::Lines() < last.Rows() || curses_io::Columns() < last.Columns();
  if (small) {
    // The message is written once, not at each Present, and again only when drawing anew. It is
    // cut to the terminal's width. As shown stays false, later screens are still stored in last.
    if (!tooSmall || anew) {
      const std::string message = "The terminal is " + std::to_string(curses_io::Columns()) + "x" +
                                  std::to_string(curses_io::Lines()) + "; the workstation needs " +
                                  std::to_string(last.Columns()) + "x" + std::to_string(last.Rows()) + ".";
      curses_io::Write(writer.Message(std::string_view(message).substr(0, static_cast<std::size_t>(curses_io::Columns()))));
    }
  } else {
    curses_io::Write(writer.Update(last));
    shown = true;
  }
  tooSmall = small;
}

bool TerminalFrontEnd::Usable() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term && *term && std::strcmp(term, "dumb") != 0;
}

TerminalFrontEnd::TerminalFrontEnd() {
  // Throws before State exists, as its members ask the open terminal for its codes and size.
  if (!curses_io::Open()) throw std::runtime_error("the terminal cannot be used");
  // The codes are read from the terminal ncurses opened.
  state_ = std::make_unique<State>();
  curses_io::SetReleaseBytes(state_->writer.Release());
}

TerminalFrontEnd::~TerminalFrontEnd() {
  // Written while the terminal is still open, before Close gives it back.
  curses_io::Write(state_->writer.Release());
  curses_io::Close();
}

void TerminalFrontEnd::Present(const CellScreen& screen) {
  State& s = *state_;
  // An equal screen is skipped only if it really is on the terminal; one that was held back or did
  // not fit goes on to Draw.
  if (s.shown && screen == s.last) return;
  s.last = screen;
  s.shown = false;
  if (s.asked) s.Draw(false);
}

bool TerminalFrontEnd::KeyReady() {
  state_->Asked();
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
  // Asked comes first because the poll below can block, and Pump would draw only after it.
  state_->Asked();
  // Keys already read from standard input no longer make it readable, so polling now would sleep
  // although a key is there.
  if (!state_->pending.empty()) return;
  if (alsoWake.empty()) return WaitForInput(tick);
  std::vector<pollfd> watch{{STDIN_FILENO, POLLIN, 0}};
  for (int fd : alsoWake) watch.push_back({fd, POLLIN, 0});
  ::poll(watch.data(), watch.size(), static_cast<int>(tick.count()));
  // The poll only waits; keys that came are read here without waiting further. The descriptors in
  // alsoWake are left for the caller to read.
  state_->Pump(0);
}

void TerminalFrontEnd::Bell() { curses_io::Beep(); }

}  // namespace screen
