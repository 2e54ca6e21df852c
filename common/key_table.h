#pragma once
// A table of keys, as the editor and the dialogs keep them: each entry names
// its key by a code (the scan code of an extended key, or the character)
// beside what the key runs.
#include <cstdint>
#include <span>

namespace common {

// The entry for code, or nullptr when the table does not name it.
template <typename Entry>
const Entry* FindKey(std::span<const Entry> table, std::uint8_t code) {
  for (const Entry& entry : table) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace common
