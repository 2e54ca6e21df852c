/*
 * Scripted keys leave in the order they were pushed: PeekKey copies the front word and ReadKey
 * removes it. PushText turns "A" into the word 0x0041.
 */
#include "platform/bios/keyboard.h"

#include <stdexcept>

namespace bios {

void ScriptedKeySource::PushText(std::string_view text) {
  for (char c : text) keys_.push_back(KeyWord(0, static_cast<std::uint8_t>(c)));
}

std::optional<std::uint16_t> ScriptedKeySource::PeekKey() {
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

std::uint16_t ScriptedKeySource::ReadKey() {
  if (keys_.empty()) throw std::runtime_error("a key was read beyond the scripted keys");
  const std::uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace bios
