#pragma once
// Groups of touching black pixels (8-connected): one for each letter of a
// line of text, two for an i. Legible text keeps every letter one blot of
// its own, none run together, none fallen apart.
#include <algorithm>
#include <utility>
#include <vector>

namespace support {

inline int InkBlots(const std::vector<std::vector<bool>>& black) {
  const int height = static_cast<int>(black.size()), width = height ? static_cast<int>(black[0].size()) : 0;
  std::vector<std::vector<bool>> seen(height, std::vector<bool>(width));
  int blots = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!black[y][x] || seen[y][x]) continue;
      ++blots;
      stack.push_back({x, y});
      seen[y][x] = true;
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        for (int ny = std::max(0, cy - 1); ny <= std::min(height - 1, cy + 1); ++ny)
          for (int nx = std::max(0, cx - 1); nx <= std::min(width - 1, cx + 1); ++nx)
            if (black[ny][nx] && !seen[ny][nx]) {
              seen[ny][nx] = true;
              stack.push_back({nx, ny});
            }
      }
    }
  return blots;
}

// The blots of rows top to bottom of an image whose black(x, y) says
// which pixels are black.
template <typename Black>
int InkBlots(int width, int top, int bottom, Black black) {
  std::vector<std::vector<bool>> rows;
  for (int y = top; y < bottom; ++y) {
    rows.emplace_back(width);
    for (int x = 0; x < width; ++x) rows.back()[x] = black(x, y);
  }
  return InkBlots(rows);
}

}  // namespace support
