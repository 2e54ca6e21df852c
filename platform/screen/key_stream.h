#pragma once
// Keys from a byte stream (standard input that is not a terminal, a test's
// string). The format:
//   - a character is its UTF-8 bytes (mapped to CP437); CR, LF or CR LF is
//     Enter; TAB is Tab; BS or DEL (127) is Backspace; bytes 1..26 are the
//     Ctrl-letters;
//   - ESC [ A / B / C / D are Up, Down, Right, Left; ESC [ H and ESC [ F
//     Home and End; ESC [ 2~ 3~ 5~ 6~ Ins, Del, PgUp, PgDn; ESC O P..S F1..F4;
//     ESC [ 15~ 17~ 18~ 19~ 20~ 21~ F5..F10; ESC [ 1;5D and 1;5C Ctrl-Left
//     and Ctrl-Right; ESC [ 5;5~ and 6;5~ Ctrl-PgUp and Ctrl-PgDn (the
//     xterm forms, also with ESC O for the arrows, Home and End);
//   - ESC followed by a letter is Alt and that letter;
//   - ESC ESC, ESC at the end of the stream, or ESC before anything else is
//     Esc (the byte after it is read on its own).
// An escape sequence it does not know is dropped whole.
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/counted_string.h"

namespace screen {

class KeyStreamDecoder {
 public:
  void Feed(std::string_view bytes);
  // The stream has ended: what is pending is decoded as it stands.
  void Finish();
  // The next whole key; nothing while the bytes so far do not make one.
  std::optional<pc::KeyText> Next();
  bool HasKey();

 private:
  // Decodes a key from the front of pending_, or says how it stands.
  enum class Step { kKey, kNeedMore, kDropped };
  Step DecodeOne(pc::KeyText& key);
  Step DecodeEscape(pc::KeyText& key);
  void Pump();

  std::string pending_;
  std::deque<pc::KeyText> keys_;
  bool finished_ = false;
};

}  // namespace screen
