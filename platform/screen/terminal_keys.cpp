// Key presses from the terminal as the PC's key texts.
#include "platform/screen/terminal_parts.h"

#include <curses.h>
#include <term.h>

#include <cctype>
#include <string>

#undef lines
#undef columns

namespace curses_io {

namespace {

namespace scan = pc::scan;
using pc::ExtendedKey;

constexpr wint_t kRedrawKey = 12;  // Ctrl-L

constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The curses key code a terminfo capability's sequence is bound to.
int BoundCode(const char* capability) {
  char* sequence = tigetstr(const_cast<char*>(capability));
  if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return -1;
  const int code = key_defined(sequence);
  return code > 0 ? code : -1;
}

// The Ctrl-arrow keys have no fixed curses codes: the terminal's are looked up.
struct CtrlCodes {
  int left = BoundCode("kLFT5"), right = BoundCode("kRIT5"), pgUp = BoundCode("kPRV5"), pgDn = BoundCode("kNXT5");
};

const CtrlCodes& Ctrl() {
  static const CtrlCodes codes;
  return codes;
}

std::optional<pc::KeyText> FromCode(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return ExtendedKey(static_cast<std::uint8_t>(scan::F1 + code - KEY_F(1)));
  const CtrlCodes& ctrl = Ctrl();
  if (code == ctrl.left) return ExtendedKey(scan::CtrlLeft);
  if (code == ctrl.right) return ExtendedKey(scan::CtrlRight);
  if (code == ctrl.pgUp) return ExtendedKey(scan::CtrlPgUp);
  if (code == ctrl.pgDn) return ExtendedKey(scan::CtrlPgDn);
  switch (code) {
    case KEY_UP: return ExtendedKey(scan::Up);
    case KEY_DOWN: return ExtendedKey(scan::Down);
    case KEY_LEFT: return ExtendedKey(scan::Left);
    case KEY_RIGHT: return ExtendedKey(scan::Right);
    case KEY_HOME: case KEY_A1: return ExtendedKey(scan::Home);
    case KEY_END: case KEY_C1: return ExtendedKey(scan::End);
    case KEY_PPAGE: case KEY_A3: return ExtendedKey(scan::PgUp);
    case KEY_NPAGE: case KEY_C3: return ExtendedKey(scan::PgDn);
    case KEY_IC: return ExtendedKey(scan::Ins);
    case KEY_DC: return ExtendedKey(scan::Del);
    case KEY_BACKSPACE: return pc::kBackspace;
    case KEY_ENTER: return pc::kEnter;
    default: return std::nullopt;
  }
}

// The rest of ESC [ or ESC O that curses did not know, up to its final byte.
std::optional<pc::KeyText> RestOfSequence(wint_t introducer, const KeyDecoders& decoders) {
  std::string sequence = "\x1b";
  sequence.push_back(static_cast<char>(introducer));
  for (;;) {
    wint_t next = 0;
    if (wget_wch(stdscr, &next) != OK || next > 0x7E) break;
    sequence.push_back(static_cast<char>(next));
    if (next >= 0x40 && sequence.size() > 2) break;
  }
  return decoders.escape(sequence);
}

// Esc alone, Alt with the letter that came with it, or a sequence.
std::optional<pc::KeyText> AfterEscape(const KeyDecoders& decoders) {
  wint_t next = 0;
  timeout(0);
  const int rc = wget_wch(stdscr, &next);
  if (rc == ERR) return pc::kEsc;
  if (rc == OK && (next == '[' || next == 'O')) return RestOfSequence(next, decoders);
  if (rc == OK && next < 128 && std::isalpha(static_cast<int>(next))) {
    return ExtendedKey(kLetterScan[std::toupper(static_cast<int>(next)) - 'A']);
  }
  // Esc, then the key on its own.
  if (rc == KEY_CODE_YES) {
    ungetch(static_cast<int>(next));
  } else {
    unget_wch(static_cast<wchar_t>(next));
  }
  return pc::kEsc;
}

std::optional<pc::KeyText> FromChar(wint_t ch, const KeyDecoders& decoders) {
  switch (ch) {
    case 27: return AfterEscape(decoders);
    case '\r': case '\n': return pc::kEnter;
    case 8: case 127: return pc::kBackspace;
    case '\t': return pc::kTab;
    default: break;
  }
  if (ch >= 1 && ch <= 26) return pc::CharKey(static_cast<char>(ch));
  if (ch < 32) return std::nullopt;
  const std::optional<std::uint8_t> b = decoders.toCp437(static_cast<char32_t>(ch));
  if (!b) {
    // A character the PC's code page lacks cannot be typed: the user hears so.
    Beep();
    return std::nullopt;
  }
  return pc::CharKey(static_cast<char>(*b));
}

}  // namespace

bool ReadKeys(int waitMs, std::deque<pc::KeyText>& keys, const KeyDecoders& decoders) {
  bool anew = StopIfAsked();
  timeout(waitMs);
  for (;;) {
    wint_t ch = 0;
    const int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) break;
    std::optional<pc::KeyText> key;
    if (rc == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) anew = true;
      key = FromCode(static_cast<int>(ch));
    } else if (ch == kRedrawKey) {
      anew = true;
    } else if (ch != 0) {
      key = FromChar(ch, decoders);
    }
    if (key) keys.push_back(*key);
    // After the first key, take only what is there already.
    timeout(0);
  }
  // A Ctrl-Z that came while the keys were read stops the process now.
  anew = StopIfAsked() || anew;
  return TakeContinued() || anew;
}

}  // namespace curses_io
