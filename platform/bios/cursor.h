#pragma once
// The text cursor as INT 10h keeps it: shape (start line in CH, end line in
// CL; bit 13 of the shape hides it) and position. The screen reads it.
#include <cstdint>
#include <mutex>

namespace bios {

inline constexpr std::uint16_t kNormalCursor = 0x0607;
inline constexpr std::uint16_t kHiddenCursor = 0x2000;

struct CursorPosition {
  std::uint8_t row = 0, column = 0;
};

class CursorState {
 public:
  std::uint16_t Shape() const;
  void SetShape(std::uint16_t shape);
  bool Hidden() const { return (Shape() & kHiddenCursor) != 0; }
  CursorPosition Position() const;
  void SetPosition(CursorPosition at);

 private:
  mutable std::mutex mutex_;
  std::uint16_t shape_ = kNormalCursor;
  CursorPosition position_;
};

}  // namespace bios
