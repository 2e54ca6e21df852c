/*
 * Each access locks for one whole value, so a row never comes with another position's column;
 * shape and position are locked separately.
 */
#include "platform/bios/cursor.h"

namespace bios {

std::uint16_t CursorState::Shape() const {
  std::lock_guard lock(mutex_);
  return shape_;
}

void CursorState::SetShape(std::uint16_t shape) {
  std::lock_guard lock(mutex_);
  shape_ = shape;
}

CursorPosition CursorState::Position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

void CursorState::SetPosition(CursorPosition at) {
  std::lock_guard lock(mutex_);
  position_ = at;
}

}  // namespace bios
