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

// One axis of the rectangle: from first to last, both included, with the
// frame inside them when there is room for a frame and a cell between,
// around them when there is not (the one- and two-row boxes).
void PlaceAxis(int first, int last, bool framed, int screenSize, int& insideFirst, int& insideLast, bool& outside) {
  if (last < first) last = first;
  outside = framed && last - first < 2;
  if (framed && !outside) {
    ++first;
    --last;
  }
  const int margin = framed ? 1 : 0;
  // A frame that would leave the screen takes a cell of the inside instead.
  insideFirst = std::clamp(first, 1 + margin, screenSize - margin);
  insideLast = std::clamp(last, insideFirst, screenSize - margin);
}

}  // namespace

void Window::Place(const Rect& rect) {
  bool outsideColumns = false;
  PlaceAxis(rect.left.Value(), rect.right.Value(), Framed(), screen::kColumns, inside.left, inside.right,
            outsideColumns);
  PlaceAxis(rect.top.Value(), rect.bottom.Value(), Framed(), screen::kRows, inside.top, inside.bottom, box);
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
