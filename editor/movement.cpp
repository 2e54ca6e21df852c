/*
 * Moves the cursor and the view through the linked lines. curLine has to stay row - 1 lines below
 * topLine, so a step that moves one of the two pointers either moves the other as well or adjusts
 * row. The column may lie beyond a line's capacity, and the word commands pull it back before they
 * read a character.
 */
#include "editor/movement.h"

#include <algorithm>

namespace editor {

namespace {

// The caller makes sure that a previous line exists. On row 1 the cursor cannot rise in the
// window, so topLine moves along instead.
void StepUp(EditView& v) {
  v.curLine = v.curLine->prev;
  if (v.row == 1) {
    v.topLine = v.topLine->prev;
  } else {
    --v.row;
  }
}

void StepDown(EditView& v) {
  v.curLine = v.curLine->next;
  if (v.row == v.Height()) {
    v.topLine = v.topLine->next;
  } else {
    ++v.row;
  }
}

bool IsWordAt(const TextLine& line, int p) { return IsWordChar(line[p]); }

// At or past the capacity on a line with a next line, to column 1 of it.
void Advance(EditView& v) {
  if (v.col >= v.curLine->capacity && v.curLine->next) {
    StepDown(v);
    v.col = 1;
  } else {
    // On the last line the column goes on rising past the capacity, so loops that call this need
    // their own stop, such as AtTextEnd.
    ++v.col;
  }
}

bool AtTextEnd(const EditView& v) { return v.col >= v.curLine->capacity && !v.curLine->next; }

}  // namespace

int TextEnd(const TextLine& line) { return std::min(LastNonSpace(line) + 1, static_cast<int>(line.capacity)); }

void CursorHome(EditorState& ed) { ed.view.col = 1; }

void CursorEnd(EditorState& ed) { ed.view.col = TextEnd(*ed.view.curLine); }

void CursorLeft(EditorState& ed) {
  EditView& v = ed.view;
  if (v.col > 1) {
    --v.col;
    if (v.col < v.hscroll) v.hscroll = v.col;
  } else if (v.curLine->prev) {
    StepUp(v);
    v.col = TextEnd(*v.curLine);
  }
}

void CursorRight(EditorState& ed) {
  // The column stops at 32766 and does not wrap to the next line.
  if (ed.view.col < kMaxColumn - 1) ++ed.view.col;
}

void LineUp(EditorState& ed) {
  if (ed.view.curLine->prev) StepUp(ed.view);
}

void LineDown(EditorState& ed) {
  if (ed.view.curLine->next) StepDown(ed.view);
}

void PageUp(EditorState& ed) {
  EditView& v = ed.view;
  if (!v.topLine->prev) {
    v.row = 1;
    v.curLine = v.topLine;
    return;
  }
  // A page is one line less than the height, so 23 rows move by 22 and one old line stays in view.
  // Both pointers move together, which keeps row valid.
  for (int i = 0; i < v.Height() - 1 && v.topLine->prev; ++i) {
    v.topLine = v.topLine->prev;
    v.curLine = v.curLine->prev;
  }
}

void PageDown(EditorState& ed) {
  EditView& v = ed.view;
  // Once curLine is the last line, only topLine moves and row drops instead. From row 5 on the
  // last line, four steps end with that line on row 1, where the loop stops.
  for (int i = 0; i < v.Height() - 1 && v.topLine->next; ++i) {
    v.topLine = v.topLine->next;
    if (v.curLine->next) {
      v.curLine = v.curLine->next;
    } else {
      --v.row;
    }
  }
}

void ViewBack(EditorState& ed) {
  EditView& v = ed.view;
  if (!v.topLine->prev) return;
  v.topLine = v.topLine->prev;
  // The cursor keeps its line and slides down with it; on the bottom row it would leave the view,
  // so it takes the previous line.
  if (v.row == v.Height()) {
    v.curLine = v.curLine->prev;
  } else {
    ++v.row;
  }
}

void ViewForward(EditorState& ed) {
  EditView& v = ed.view;
  if (!v.topLine->next) return;
  v.topLine = v.topLine->next;
  if (v.row == 1) {
    v.curLine = v.curLine->next;
  } else {
    --v.row;
  }
}

void WordLeft(EditorState& ed) {
  EditView& v = ed.view;
  if (v.col == 1) {
    CursorLeft(ed);
    return;
  }
  const TextLine& line = *v.curLine;
  // The capacity is at least 15 and col is above 1 here, so reading col - 1 below never touches
  // the unused byte 0.
  v.col = std::min(v.col, static_cast<int>(line.capacity));
  if (IsWordAt(line, v.col) && IsWordAt(line, v.col - 1)) {
    --v.col;
    while (v.col > 0 && IsWordAt(line, v.col)) --v.col;
  } else if (IsWordAt(line, v.col)) {
    --v.col;
    while (v.col > 0 && !IsWordAt(line, v.col)) --v.col;
    while (v.col > 0 && IsWordAt(line, v.col)) --v.col;
  } else {
    while (v.col > 0 && !IsWordAt(line, v.col)) --v.col;
    while (v.col > 0 && IsWordAt(line, v.col)) --v.col;
  }
  // The scans end one position before the word, or at 0 if it opens the line. In "ONE TWO", from
  // the T at 5, they pass 4 and 3 and end at 0, giving column 1.
  ++v.col;
}

void WordRight(EditorState& ed) {
  EditView& v = ed.view;
  if (AtTextEnd(v)) return;
  v.col = std::min(v.col, static_cast<int>(v.curLine->capacity));
  bool passedRun = false;
  if ((*v.curLine)[v.col] == ' ') {
    const TextLine& line = *v.curLine;
    int i = v.col;
    while (i <= line.capacity && line[i] == ' ') ++i;
    if (i <= line.capacity) {
      v.col = i;
    } else if (line.next) {
      // Only blanks are left on this line; from the capacity, Advance steps to column 1 of the
      // next.
      v.col = line.capacity;
      Advance(v);
      return;
    }
  } else {
    const int cls = CharClass((*v.curLine)[v.col]);
    while (CharClass((*v.curLine)[v.col]) == cls && !AtTextEnd(v)) Advance(v);
    passedRun = true;
  }
  if ((*v.curLine)[v.col] != ' ') return;
  while (v.col < v.curLine->capacity && (*v.curLine)[v.col] == ' ') Advance(v);
  // Blanks that run to the capacity mean no further word here, so the cursor returns to just after
  // the text: "FAX" from column 1 ends at 4, not 31.
  if (passedRun && (*v.curLine)[v.col] == ' ') v.col = TextEnd(*v.curLine);
}

}  // namespace editor
