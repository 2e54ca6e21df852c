#pragma once
// How a choice and the field it opens share keys. The dialogs act on a row
// for any key that is not extended, so an editing key that ends a choice
// comes back as #0 and its scan code (as the BIOS reports an extended key),
// and the field the dialog opens with it takes it as its first key. A key
// that ends a field and belongs to the dialog (Esc, Up, Down, a function key)
// is handed by the dialog's form to its next choice, whose key on entry it
// is: the choice takes it as the first key pressed.
#include <cstdint>

#include "platform/pc/counted_string.h"

namespace env {

// Left, Right, Home, End, Del, Ins, Ctrl-Left, Ctrl-Right: keys a field
// handles itself.
constexpr bool FieldEditingScan(std::uint8_t code) {
  namespace scan = pc::scan;
  return code == scan::Left || code == scan::Right || code == scan::Home || code == scan::End ||
         code == scan::Del || code == scan::Ins || code == scan::CtrlLeft || code == scan::CtrlRight;
}

// An editing key as a choice hands it to the field it opens.
constexpr pc::KeyText HandedToField(std::uint8_t code) { return pc::MakeKey('\0', static_cast<char>(code)); }

// The scan code of a key handed over by a choice, or 0.
constexpr std::uint8_t HandedScan(const pc::KeyText& key) {
  const auto code = static_cast<std::uint8_t>(key.At(2));
  return key.Size() == 2 && key.At(1) == '\0' && FieldEditingScan(code) ? code : 0;
}

// Esc and the extended keys that end a field: the dialog's keys.
constexpr bool DialogKey(const pc::KeyText& key) { return key.Size() == 2 && key.At(1) == pc::kExtended; }

}  // namespace env
