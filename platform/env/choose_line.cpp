// ChooseLine and ChooseLineEx: a highlight bar over items the program has
// written, moved with the arrow keys until another key ends the choice.
#include <algorithm>
#include <utility>

#include "platform/env/attributes.h"
#include "platform/env/field_keys.h"
#include "platform/env/keyboard_module.h"
#include "platform/env/windows_module.h"

namespace env {

// Where the items lie: item k's bar starts at column + k * columnStep,
// row + k * rowStep and covers width x height cells.
struct WindowsModule::Choice {
  int column = 1, row = 1;
  int width = 1, height = 1;
  int columnStep = 0, rowStep = 0;
  int count = 0;
  int spanEnd = 0;  // last column a bar may cover; 0 for no limit
  bool horizontal = false;
};

namespace {

int AtLeastOne(int v) { return v < 1 ? 1 : v; }

enum class Move { kBack, kOn, kNone };

Move MoveOf(const pc::KeyText& key, bool horizontal) {
  if (key.At(1) != pc::kExtended) return Move::kNone;
  const auto code = static_cast<std::uint8_t>(key.At(2));
  if (code == pc::scan::Up || (horizontal && code == pc::scan::Left)) return Move::kBack;
  if (code == pc::scan::Down || (horizontal && code == pc::scan::Right)) return Move::kOn;
  return Move::kNone;
}

// An editing key that ends the choice is handed to the field the dialog
// opens on the row; a row of items moves with Left and Right instead.
KeyText EditingKeyHandedOver(const KeyText& key, bool horizontal) {
  if (key.At(1) != pc::kExtended) return key;
  const auto code = static_cast<std::uint8_t>(key.At(2));
  if (!FieldEditingScan(code)) return key;
  if (horizontal && (code == pc::scan::Left || code == pc::scan::Right)) return key;
  return HandedToField(code);
}

}  // namespace

// A key given on entry is the first key, as if pressed: the one a field of
// the dialog ended with, handed on (field_keys.h).
void WindowsModule::RunChoice(Window& window, const Choice& choice, std::int16_t& index, KeyText& key) {
  Window* w = &window;
  std::optional<KeyText> handed;
  if (key.Size() == 2 && key != pc::kNoKey) handed = key;
  KeyText pressed = pc::kNoKey;
  if (choice.count <= 0) {
    if (handed) {
      key = *handed;
      return;
    }
    keyboard_.ReadKeyText(pressed);
    key = pressed;
    return;
  }
  int item = std::clamp<int>(index, 0, choice.count - 1);
  w->active = true;  // the window that takes the keys
  for (;;) {
    const int column = choice.column + item * choice.columnStep;
    const int row = choice.row + item * choice.rowStep;
    int width = choice.width;
    if (choice.spanEnd > 0) width = std::min(width, choice.spanEnd - column + 1);
    w->overlay = Overlay{column, row, width, choice.height, colour::kBar};
    w->cursorColumn = std::clamp(column, 1, std::max(w->columns, 1));
    w->cursorRow = std::clamp(row, 1, std::max(w->rows, 1));
    w->cursorHidden = true;
    w->ShowRegion(column, row, width, choice.height);
    if (handed) {
      pressed = *std::exchange(handed, std::nullopt);
    } else {
      keyboard_.ReadKeyText(pressed);
    }
    if (!Alive(w)) break;
    const Move move = MoveOf(pressed, choice.horizontal);
    if (move == Move::kBack && item > 0) {
      --item;
    } else if (move == Move::kOn && item < choice.count - 1) {
      ++item;
    } else {
      break;
    }
  }
  if (Alive(w)) {
    w->overlay.reset();
    w->cursorHidden = false;
  }
  index = static_cast<std::int16_t>(item);
  key = EditingKeyHandedOver(pressed, choice.horizontal);
}

// A column of items: column, row, bar width, number of items, rows from one
// item to the next, rows a bar covers.
void WindowsModule::ChooseLine(WindowHandle handle, Column column, Row row, std::uint16_t width,
                               std::uint16_t count, std::uint16_t rowStep, std::uint16_t height, std::int16_t& item,
                               KeyText& key) {
  Window* w = Lookup(handle);
  if (!w) {
    key = pc::kEsc;
    return;
  }
  Choice choice;
  choice.column = AtLeastOne(column.Value());
  choice.row = AtLeastOne(row.Value());
  choice.width = AtLeastOne(width);
  choice.height = AtLeastOne(height);
  choice.rowStep = AtLeastOne(rowStep);
  choice.count = count;
  RunChoice(*w, choice, item, key);
}

// A row of items: column, row, columns the items span, bar width, columns
// from one item to the next, rows a bar covers. An item starts at every
// step inside the span; a bar never reaches past it.
void WindowsModule::ChooseLineEx(WindowHandle handle, Column column, Row row, std::uint16_t span,
                                 std::uint16_t width, std::uint16_t columnStep, std::uint16_t height,
                                 std::int16_t& item, KeyText& key) {
  Window* w = Lookup(handle);
  if (!w) {
    key = pc::kEsc;
    return;
  }
  Choice choice;
  choice.horizontal = true;
  choice.column = AtLeastOne(column.Value());
  choice.row = AtLeastOne(row.Value());
  choice.width = AtLeastOne(width);
  choice.height = AtLeastOne(height);
  choice.columnStep = columnStep == 0 ? choice.width : columnStep;
  choice.spanEnd = choice.column + AtLeastOne(span) - 1;
  choice.count = (AtLeastOne(span) - 1) / choice.columnStep + 1;
  RunChoice(*w, choice, item, key);
}

}  // namespace env
