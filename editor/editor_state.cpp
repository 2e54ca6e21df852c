/*
 * Sorts bytes by plain range tests; national letters fall in class 3, as punctuation does.
 */
#include "editor/editor_state.h"

namespace editor {

bool IsWordChar(std::uint8_t c) {
  return c == '\'' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int CharClass(std::uint8_t c) {
  if (c == ' ') return 1;
  return IsWordChar(c) ? 2 : 3;
}

}  // namespace editor
