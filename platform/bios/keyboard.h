#pragma once
// Where INT 16h gets its keys: the environment supplies the real source.
// A key is the BIOS key word, scan code in the high byte and character in
// the low byte (0 for an extended key).
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace bios {

constexpr std::uint16_t KeyWord(std::uint8_t scanCode, std::uint8_t character) {
  return static_cast<std::uint16_t>((scanCode << 8) | character);
}

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The waiting key, left in the buffer; nothing when none waits.
  virtual std::optional<std::uint16_t> PeekKey() = 0;
  // Takes the next key, waiting for one.
  virtual std::uint16_t ReadKey() = 0;
  bool KeyWaiting() { return PeekKey().has_value(); }
};

// Scripted keys for tests. Reading past the script throws, so a test that
// waits for a key it did not script fails instead of hanging.
class ScriptedKeySource : public KeySource {
 public:
  ScriptedKeySource() = default;
  ScriptedKeySource(std::initializer_list<std::uint16_t> keys) : keys_(keys) {}
  void Push(std::uint16_t key) { keys_.push_back(key); }
  // Characters as their key words (scan code 0).
  void PushText(std::string_view text);
  std::optional<std::uint16_t> PeekKey() override;
  std::uint16_t ReadKey() override;
  std::size_t Left() const { return keys_.size(); }

 private:
  std::deque<std::uint16_t> keys_;
};

}  // namespace bios
