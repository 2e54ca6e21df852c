#include "platform/env/window.h"

#include <algorithm>

#include "platform/screen/cell_screen.h"

namespace env {

namespace {

// The view's origin on one axis, moved the least to show [start, start+size).
int Follow(int origin, int view, int start, int size, int extent) {
  if (size > view) size = view;
  if (start < origin) origin = start;
  if (start + size > origin + view) origin = start + size - view;
  const int last = std::max(1, extent - view + 1);
  return std::clamp(origin, 1, last);
}

}  // namespace

void Window::Place(int left, int top, int right, int bottom) {
  // The rectangle is the inside; a frame takes the cells around it, so the
  // inside gives up a cell where the frame would leave the screen.
  const int margin = Framed() ? 1 : 0;
  const int minLeft = 1 + margin, minTop = 1 + margin;
  const int maxRight = screen::kColumns - margin, maxBottom = screen::kRows - margin;
  inside.left = std::clamp(left, minLeft, maxRight);
  inside.top = std::clamp(top, minTop, maxBottom);
  inside.right = std::clamp(right, inside.left, maxRight);
  inside.bottom = std::clamp(bottom, inside.top, maxBottom);
}

void Window::ShowRegion(int column, int row, int width, int height) {
  originColumn = Follow(originColumn, ViewWidth(), column, std::max(width, 1), columns);
  originRow = Follow(originRow, ViewHeight(), row, std::max(height, 1), rows);
}

std::optional<std::pair<int, int>> Window::CursorOnScreen() const {
  const int x = cursorColumn - originColumn;
  const int y = cursorRow - originRow;
  if (x < 0 || y < 0 || x >= ViewWidth() || y >= ViewHeight()) return std::nullopt;
  return std::make_pair(inside.top - 1 + y, inside.left - 1 + x);
}

}  // namespace env
