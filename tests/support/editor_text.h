#pragma once
// The editor's texts in tests: a PC with PRAVEN current on a heap of a
// chosen budget, and helpers that build a text from strings and read it back.
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "editor/line_store.h"
#include "tests/support/machine_pc.h"

namespace support {

using editor::EditView;
using editor::TextLine;

struct HeapProgram : MachinePc {
  explicit HeapProgram(std::size_t budget = 4u << 20) : MachinePc(budget) { StartProgram("PRAVEN"); }
  pc::Heap& Heap() { return program->heap; }
};

inline void SetLine(TextLine& line, const std::string& text) {
  if (!GrowLine(line, static_cast<int>(text.size()))) throw std::bad_alloc();
  for (int p = 1; p <= line.capacity; ++p) line[p] = ' ';
  for (std::size_t i = 0; i < text.size(); ++i) line[static_cast<int>(i) + 1] = static_cast<std::uint8_t>(text[i]);
}

// The view shows `height` rows; the cursor ends on the first line, column 1.
// Each line has the buffer NewLine gives for its text: capacity 15 up to 15
// characters, 31 up to 31, and so on.
inline void SetText(EditView& view, const std::vector<std::string>& lines, int height = 23) {
  if (!StartText(view, height + 2)) throw std::bad_alloc();
  FreeLine(view.curLine);
  view.topLine = view.curLine = editor::NewLine(static_cast<int>(lines.empty() ? 0 : lines[0].size()));
  if (!view.curLine) throw std::bad_alloc();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && !InsertLineAfter(view, static_cast<int>(lines[i].size()))) throw std::bad_alloc();
    SetLine(*view.curLine, lines[i]);
  }
  view.topLine = view.curLine = FirstLine(view);
  view.row = 1;
  view.col = 1;
}

inline std::string LineText(const TextLine& line) {
  std::string text;
  for (int p = 1; p <= LastNonSpace(line); ++p) text += static_cast<char>(line[p]);
  return text;
}

inline std::vector<std::string> TextOf(const EditView& view) {
  std::vector<std::string> lines;
  for (const TextLine* line = FirstLine(view); line; line = line->next) lines.push_back(LineText(*line));
  return lines;
}

inline TextLine* LineAt(const EditView& view, int index) {  // 1-based
  TextLine* line = FirstLine(view);
  while (line && --index > 0) line = line->next;
  return line;
}

// Puts the cursor on line `index` (1-based) with that line at view row `row`.
inline void PlaceAt(EditView& view, int index, int row, int col) {
  view.curLine = LineAt(view, index);
  view.topLine = LineAt(view, index - row + 1);
  view.row = row;
  view.col = col;
}

}  // namespace support
