/*
 * Builds the visible rows from the lines and writes out those that differ from the shadow.
 * WriteRow reads its text back from the shadow, so PutRow has to store the row first. Refresh
 * settles hscroll before anything else, because both the cursor position and the row contents are
 * figured from it.
 */
#include "editor/render.h"

#include <algorithm>

namespace editor {

RowText BuildRow(const EditorState& ed, const TextLine& line) {
  std::string text(static_cast<std::size_t>(ed.ScreenColumns), ' ');
  // Capacity 31 and hscroll 21 leave 11 characters to copy. Past the capacity the count is zero or
  // negative, and the row stays blank.
  const int count = std::min(line.capacity - ed.view.hscroll + 1, ed.ScreenColumns);
  for (int i = 0; i < count; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(line[ed.view.hscroll + i]);
  return RowText(text);
}

bool PutRow(EditorState& ed, const RowText& text, int windowRow, std::uint8_t attribute) {
  return ed.shadow.PutRow(text.View(), windowRow, attribute);
}

void WriteRow(EditorState& ed, int windowRow) {
  ed.windows->WriteAt(ed.EditorWindow, 1, static_cast<std::uint16_t>(windowRow), ed.shadow.RowText(windowRow));
}

void DrawLine(EditorState& ed, const TextLine& line, int windowRow) {
  if (PutRow(ed, BuildRow(ed, line), windowRow, kNormalAttribute)) WriteRow(ed, windowRow);
}

void RenderView(EditorState& ed) {
  // Covers the rows below the last line, so that removed lines do not stay on the screen.
  const RowText blank(std::string(static_cast<std::size_t>(ed.ScreenColumns), ' '));
  const TextLine* line = ed.view.topLine;
  for (int r = ed.view.top + 1; r <= ed.view.bottom; ++r) {
    if (line) {
      DrawLine(ed, *line, r);
      line = line->next;
    } else if (PutRow(ed, blank, r, kNormalAttribute)) {
      WriteRow(ed, r);
    }
  }
}

void RenderAll(EditorState& ed) {
  // Relies on row matching curLine; RenderView then meets the same row again and finds it
  // unchanged.
  DrawLine(ed, *ed.view.curLine, ed.view.top + ed.view.row);
  RenderView(ed);
}

void AdjustHScroll(EditorState& ed) {
  EditView& v = ed.view;
  // With 80 columns and hscroll 1, column 81 sets hscroll to 2, which puts the cursor in window
  // column 80.
  if (v.col > ed.ScreenColumns && v.hscroll + ed.ScreenColumns - 2 < v.col) v.hscroll = v.col - ed.ScreenColumns + 1;
  if (v.col < v.hscroll) v.hscroll = v.col;
}

void ResyncRows(EditorState& ed) {
  EditView& v = ed.view;
  v.row = 1;
  for (const TextLine* line = v.topLine; line && line != v.curLine; line = line->next) {
    // On the bottom row topLine moves down instead of row, so row never exceeds the height however
    // far curLine lies below.
    if (v.row == v.Height()) {
      v.topLine = v.topLine->next;
    } else {
      ++v.row;
    }
  }
}

void Refresh(EditorState& ed) {
  AdjustHScroll(ed);
  if (ed.PlaceCursor) {
    ed.PlaceCursor = false;
    ed.windows->GotoAt(ed.EditorWindow, static_cast<std::uint16_t>(ed.view.col - ed.view.hscroll + 1),
                       static_cast<std::uint16_t>(ed.view.top + ed.view.row));
  }
  RenderAll(ed);
}

void ShowTitle(EditorState& ed) {
  // Spares the window call after keys that leave the name as it was.
  if (ed.WorkFile.View() == ed.lastTitle.View()) return;
  const std::string name = ed.WorkFile.Empty() ? std::string("NONAME") : ed.WorkFile.Str();
  ed.windows->SetWindowTitle(ed.EditorWindow, "Workfile: " + name);
  ed.lastTitle = ed.WorkFile.View();
}

}  // namespace editor
