// EditField: one line of text edited in place, inside a window's text area.
#include <algorithm>

#include "platform/env/attributes.h"
#include "platform/env/field_keys.h"
#include "platform/env/keyboard_module.h"
#include "platform/env/windows_module.h"

namespace env {

namespace {

namespace scan = pc::scan;

enum class FieldKey { kEnd, kCancel, kHandled, kIgnored };

struct FieldState {
  std::string text;
  std::size_t cursor = 0;  // 0-based, up to text.size()
  std::size_t offset = 0;  // first text position the field shows
  std::size_t maxLength = 0;
  bool overwrite = false;
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '\''; }

void WordLeft(FieldState& f) {
  while (f.cursor > 0 && !IsWordChar(f.text[f.cursor - 1])) --f.cursor;
  while (f.cursor > 0 && IsWordChar(f.text[f.cursor - 1])) --f.cursor;
}

void WordRight(FieldState& f) {
  while (f.cursor < f.text.size() && IsWordChar(f.text[f.cursor])) ++f.cursor;
  while (f.cursor < f.text.size() && !IsWordChar(f.text[f.cursor])) ++f.cursor;
}

void Type(FieldState& f, char c) {
  if (f.overwrite && f.cursor < f.text.size()) {
    f.text[f.cursor++] = c;
  } else if (f.text.size() < f.maxLength) {
    f.text.insert(f.cursor++, 1, c);
  }
}

FieldKey ExtendedKey(FieldState& f, std::uint8_t code) {
  switch (code) {
    case 0: return FieldKey::kCancel;  // Esc
    case scan::Left: f.cursor -= f.cursor > 0; return FieldKey::kHandled;
    case scan::Right: f.cursor += f.cursor < f.text.size(); return FieldKey::kHandled;
    case scan::Home: f.cursor = 0; return FieldKey::kHandled;
    case scan::End: f.cursor = f.text.size(); return FieldKey::kHandled;
    case scan::CtrlLeft: WordLeft(f); return FieldKey::kHandled;
    case scan::CtrlRight: WordRight(f); return FieldKey::kHandled;
    case scan::Ins: f.overwrite = !f.overwrite; return FieldKey::kHandled;
    case scan::Del:
      if (f.cursor < f.text.size()) f.text.erase(f.cursor, 1);
      return FieldKey::kHandled;
    default: return FieldKey::kEnd;  // Up, Down, function keys and the other commands
  }
}

FieldKey Apply(FieldState& f, const pc::KeyText& key) {
  const auto first = static_cast<std::uint8_t>(key.At(1));
  const auto second = static_cast<std::uint8_t>(key.At(2));
  if (key.Size() != 2) return FieldKey::kIgnored;
  if (first == pc::kExtended) return ExtendedKey(f, second);
  if (second != 0) return FieldKey::kIgnored;
  if (first == 13 || first == 9) return FieldKey::kEnd;
  if (first == 8) {
    if (f.cursor > 0) f.text.erase(--f.cursor, 1);
    return FieldKey::kHandled;
  }
  if (first < 32) return FieldKey::kIgnored;
  Type(f, static_cast<char>(first));
  return FieldKey::kHandled;
}

// A field whose text fills it and can take no more keeps the cursor on its
// last character: with no room for another, it need not scroll to show a
// cell after the text (and hide the first character doing so).
std::size_t CursorPlace(const FieldState& f, std::size_t cells) {
  const bool full = f.cursor == f.text.size() && f.text.size() >= f.maxLength;
  return full && cells > 0 && f.cursor >= cells ? f.cursor - 1 : f.cursor;
}

// The key that ended the caller's choice of the field is the field's first
// keystroke when it edits: a character typed on the row, Backspace, or an
// editing key the choice handed over. Space, Enter and the rest only open it.
void ApplyEntryKey(FieldState& f, const pc::KeyText& key) {
  if (const std::uint8_t code = HandedScan(key)) {
    ExtendedKey(f, code);
  } else if (key == pc::kBackspace ||
             (key.Size() == 2 && key.At(2) == 0 && static_cast<std::uint8_t>(key.At(1)) > ' ')) {
    Apply(f, key);
  }
}

// The field's cells: the shown part of the text, then the pad text.
std::string FieldCells(const FieldState& f, std::size_t cells, std::string_view pad) {
  std::string shown;
  for (std::size_t i = 0; i < cells; ++i) {
    const std::size_t at = f.offset + i;
    if (at < f.text.size()) {
      shown.push_back(f.text[at]);
    } else {
      shown.push_back(pad.empty() ? ' ' : pad[(at - f.text.size()) % pad.size()]);
    }
  }
  return shown;
}

}  // namespace

std::string WindowsModule::EditField(WindowHandle w, Column column, Row row, std::uint16_t width,
                                     std::string_view text, std::string_view pad, KeyText& key) {
  return EditFieldEx(w, column, row, width, width, text, pad, key);
}

std::string WindowsModule::EditFieldEx(WindowHandle handle, Column column, Row row, std::uint16_t width,
                                       std::uint16_t maxLength, std::string_view text, std::string_view pad,
                                       KeyText& key) {
  Window* w = Lookup(handle);
  if (!w) {
    key = pc::kEsc;
    return std::string(text);
  }
  const int left = column.Value(), line = row.Value();
  FieldState f;
  f.text = std::string(text);
  f.cursor = f.text.size();
  f.maxLength = std::min<std::size_t>(maxLength, 255);
  // The cells the field has in the text area; a longer text scrolls in them.
  const std::size_t cells = static_cast<std::size_t>(std::clamp(w->columns - left + 1, 0, static_cast<int>(width)));
  ApplyEntryKey(f, key);
  w->active = true;  // the window that takes the keys
  w->editing = true;
  KeyText pressed = pc::kNoKey;
  for (;;) {
    const std::size_t place = CursorPlace(f, cells);
    if (place < f.offset) f.offset = place;
    if (cells > 0 && place >= f.offset + cells) f.offset = place - cells + 1;
    PutText(*w, left, line, FieldCells(f, cells, pad), TextAttribute(*w));
    w->overlay = Overlay{left, line, static_cast<int>(cells), 1, colour::kField};
    w->cursorColumn = left + static_cast<int>(place - f.offset);
    w->cursorRow = line;
    w->cursorHidden = false;
    // The view shows the cursor with as much as it can of what lies left of
    // it: the labels beside a wide field stay in sight.
    w->originColumn = 1;
    w->ShowCursor();
    keyboard_.ReadKeyText(pressed);
    if (!Alive(w)) break;
    const FieldKey result = Apply(f, pressed);
    if (result == FieldKey::kCancel) f.text = std::string(text);
    if (result == FieldKey::kEnd || result == FieldKey::kCancel) break;
  }
  if (Alive(w)) {
    w->editing = false;
    // Left as a value, the field loses its pad and its colour.
    f.offset = 0;
    PutText(*w, left, line, FieldCells(f, cells, " "), TextAttribute(*w));
    w->overlay.reset();
  }
  key = pressed;
  return f.text;
}

}  // namespace env
