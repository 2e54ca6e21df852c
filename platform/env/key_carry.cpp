// The key that ends a field goes on to the dialog's next choice in the same
// window: the dialogs drop it, and a user's Esc, Up or Down in a field means
// the dialog's Esc or the next row, not a second key press.
#include <utility>

#include "platform/env/keyboard_module.h"
#include "platform/env/windows_module.h"

namespace env {

void WindowsModule::Carry(Window& w, const KeyText& key) {
  carried_ = CarriedKey{&w, key, keyboard_.KeysTaken(), false};
}

// A carried key counts only in its window and only until another key is
// read there or elsewhere; a stale one is dropped.
std::optional<KeyText> WindowsModule::TakeCarried(Window& w) {
  std::optional<CarriedKey> carried = std::exchange(carried_, std::nullopt);
  if (!carried || carried->window != &w || carried->keysTaken != keyboard_.KeysTaken()) return std::nullopt;
  return carried->key;
}

// A field opened right after another field ended with Esc hands the Esc on
// at once (keeping it for the choice), but only once, so that a dialog that
// asks a field again until it is valid gets the field the second time.
bool WindowsModule::PassCarriedEsc(Window& w) {
  const bool fresh = carried_ && !carried_->passedOn;
  std::optional<KeyText> key = TakeCarried(w);
  if (!fresh || !key || *key != pc::kEsc) return false;
  carried_ = CarriedKey{&w, *key, keyboard_.KeysTaken(), true};
  return true;
}

}  // namespace env
