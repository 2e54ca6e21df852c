/*
 * Supplies the form's non-template parts: length-limited access to a field's text, and key tests.
 */
#include "common/form.h"

#include <algorithm>

#include "platform/env/field_keys.h"

namespace common {

std::string_view FormText::View() const { return {chars_, std::min<std::size_t>(length_, capacity_)}; }

void FormText::Assign(std::string_view text) {
  // Limited before narrowing to a byte: 300 characters into a capacity of 79 store 79.
  length_ = static_cast<std::uint8_t>(std::min(text.size(), capacity_));
  std::copy_n(text.data(), length_, chars_);
}

bool IsArrow(const pc::KeyText& key) {
  return key == pc::ExtendedKey(pc::scan::Up) || key == pc::ExtendedKey(pc::scan::Down);
}

FormStep FieldEnded(const pc::KeyText& key) {
  return env::DialogKey(key) ? FormStep::kHandOn : FormStep::kStay;
}

}  // namespace common
