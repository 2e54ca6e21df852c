/*
 * Changes the cursor line or the lines linked around it, one function for each editing key. Text
 * lies at positions 1 to capacity of a line's buffer, so an edit makes room with GrowOrReport,
 * moves characters with Shift and blanks what is left behind. The cursor may stand beyond the
 * capacity, which is why the column is compared with it. The view's curLine, topLine and row
 * describe one place and have to move together.
 */
#include "editor/edit_commands.h"

#include <algorithm>
#include <cstring>

#include "editor/editor_error.h"
#include "editor/render.h"

namespace editor {

namespace {

// Moves positions from..to of the line by `by` places (negative: left).
void Shift(TextLine& line, int from, int to, int by) {
  if (to < from) return;
  std::memmove(line.buffer + from + by, line.buffer + from, static_cast<std::size_t>(to - from + 1));
}

void Blank(TextLine& line, int from, int to) {
  if (to >= from) std::memset(line.buffer + from, ' ', static_cast<std::size_t>(to - from + 1));
}

bool GrowOrReport(TextLine& line, int need) {
  if (GrowLine(line, need)) return true;
  EditorError(kNoMemory);
  return false;
}

// Links `line` below the cursor line without moving the cursor.
void LinkBelow(TextLine& cur, TextLine* line) {
  // cur.next has to be read before it is replaced, or the rest of the text would be lost.
  line->prev = &cur;
  line->next = cur.next;
  cur.next = line;
  if (line->next) line->next->prev = line;
}

void RowDown(EditView& v) {
  // On the last row the view scrolls by one line instead. The line below must be linked already,
  // since topLine->next is followed.
  if (v.row == v.Height()) {
    v.topLine = v.topLine->next;
  } else {
    ++v.row;
  }
}

}  // namespace

bool JoinOrReport(EditorState& ed) {
  switch (JoinNextLine(ed.view)) {
    case JoinResult::Joined:
      return true;
    case JoinResult::TooLong:
      EditorError(kLineTooLong);
      return false;
    case JoinResult::NoMemory:
      EditorError(kNoMemory);
      return false;
  }
  return false;
}

void TypeChar(EditorState& ed, std::uint8_t c) {
  EditView& v = ed.view;
  if (v.col == kMaxColumn) return;
  ed.Modified = true;
  if (v.col < v.hscroll) v.hscroll = v.col;
  // With 80 columns and hscroll 1 the limit is 79: a character at column 80 scrolls first, which
  // leaves room for the cursor to step right.
  if (v.hscroll + ed.ScreenColumns - 2 < v.col) AdjustHScroll(ed);
  TextLine& line = *v.curLine;
  if (!v.overwrite) {
    int need = v.col + 1;
    // The shift overwrites the last position, so a character standing there asks for one more:
    // with capacity 16 and position 16 taken, at least 17.
    if (line[line.capacity] != ' ') need = std::max(need, line.capacity + 1);
    if (line.capacity < need && !GrowOrReport(line, need)) return;
    Shift(line, v.col, line.capacity - 1, 1);
  } else if (v.col + 1 > line.capacity && !GrowOrReport(line, v.col + 16)) {
    return;
  }
  line[v.col] = c;
  DrawLine(ed, line, v.top + v.row);
  ++v.col;
  ed.windows->GotoAt(ed.EditorWindow, static_cast<std::uint16_t>(v.col - v.hscroll + 1),
                     static_cast<std::uint16_t>(v.top + v.row));
  ed.PlaceCursor = true;
  ResyncRows(ed);
}

void SwitchMode(EditorState& ed) { ed.view.overwrite = !ed.view.overwrite; }

void DeleteLeft(EditorState& ed) {
  EditView& v = ed.view;
  ed.Modified = true;
  TextLine& line = *v.curLine;
  if (v.col == 1) {
    if (!line.prev) return;
    v.curLine = line.prev;
    // Row 1 shows topLine, so the view has to scroll up with the cursor.
    if (v.row == 1) {
      v.topLine = v.topLine->prev;
    } else {
      --v.row;
    }
    v.col = LastNonSpace(*v.curLine) + 1;
    JoinOrReport(ed);
  } else if (v.col > line.capacity) {
    --v.col;
  } else {
    Shift(line, v.col, line.capacity, -1);
    line[line.capacity] = ' ';
    --v.col;
  }
}

void DeleteUnder(EditorState& ed) {
  EditView& v = ed.view;
  ed.Modified = true;
  TextLine& line = *v.curLine;
  if (v.col >= line.capacity && !GrowOrReport(line, v.col + 1)) return;
  // Taken before the shift: on the last character of "abc" col and last are both 3, so nothing is
  // joined; afterwards last would be 2 and the next line would be pulled up.
  const int last = LastNonSpace(line);
  Shift(line, v.col + 1, line.capacity, -1);
  line[line.capacity] = ' ';
  if (v.col > last) JoinOrReport(ed);
}

void TabRight(EditorState& ed) {
  EditView& v = ed.view;
  ed.Modified = true;
  TextLine& line = *v.curLine;
  const int t = v.col / ed.TabWidth * ed.TabWidth + ed.TabWidth + 1;
  if (v.overwrite || v.col > line.capacity) {
    v.col = std::min(t, kMaxColumn);  // no column lies past the last
    return;
  }
  const int last = std::max(LastNonSpace(line), 1);
  // From column 3 with tab width 8, t is 9; text ending at 10 then needs 16 positions, characters
  // 3 to 10 move to 9 to 16, and 3 to 8 become blank.
  if (t - v.col + last > line.capacity && !GrowOrReport(line, t - v.col + last)) return;
  if (last >= v.col) {
    Shift(line, v.col, last, t - v.col);
    Blank(line, v.col, t - 1);
  }
  v.col = t;
}

void BreakLine(EditorState& ed) {
  EditView& v = ed.view;
  ed.Modified = true;
  // Got before any link changes, so a full heap leaves the text as it was.
  TextLine* fresh = NewLine(16);
  if (!fresh) {
    EditorError(kNoMemory);
    return;
  }
  if (!v.overwrite) {
    LinkBelow(*v.curLine, fresh);
    v.curLine = fresh;
    RowDown(v);
    v.hscroll = 1;
    TextLine& old = *fresh->prev;
    const int last = std::max(LastNonSpace(old), 1);
    // The whole rest of the line moves, blanks included: capacity 16 and column 5 give 12
    // positions.
    const int n = std::max(old.capacity - v.col + 1, 1);
    if (!GrowOrReport(*fresh, n)) {
      ResyncRows(ed);
      return;
    }
    if (last >= v.col) {
      std::memcpy(fresh->buffer + 1, old.buffer + v.col, static_cast<std::size_t>(n));
      Blank(old, v.col, v.col + n - 1);
    }
    v.col = v.leftMargin;
  } else {
    // Overwriting splits nothing: the cursor goes to the next line, and the fresh one is used only
    // below the last line.
    if (!v.curLine->next) {
      LinkBelow(*v.curLine, fresh);
    } else {
      FreeLine(fresh);
    }
    v.curLine = v.curLine->next;
    RowDown(v);
    v.hscroll = 1;
    v.col = 1;
  }
  ResyncRows(ed);
}

void SplitLine(EditorState& ed) {
  EditView& v = ed.view;
  ed.Modified = true;
  TextLine& line = *v.curLine;
  const int last = LastNonSpace(line);
  // Only the text goes over: text ending at 10 and column 5 give 6. A cursor behind the text gives
  // 0 and adds an empty line.
  const int n = std::max(last - v.col + 1, 0);
  TextLine* fresh = NewLine(n);
  if (!fresh) {
    EditorError(kNoMemory);
    return;
  }
  LinkBelow(line, fresh);
  if (n > 0) {
    std::memcpy(fresh->buffer + 1, line.buffer + v.col, static_cast<std::size_t>(n));
    Blank(line, v.col, last);
  }
  ResyncRows(ed);
}

namespace {

// Removes the spaces from the cursor to the next character, unless only
// spaces reach the line's last position.
void CloseSpaces(TextLine& line, int col) {
  if (line[col] != ' ') return;
  int i = col;
  while (i < line.capacity && line[i] == ' ') ++i;
  if (i == line.capacity) return;
  // Capacity 16, column 5 and the next character at 8: positions 8 to 16 move to 5 to 13, then 14
  // to 16 are blanked.
  Shift(line, i, line.capacity, col - i);
  Blank(line, line.capacity - (i - col) + 1, line.capacity);
}

bool OnlySpacesFrom(const TextLine& line, int col) { return LastNonSpace(line) < col; }

}  // namespace

void DeleteWord(EditorState& ed) {
  EditView& v = ed.view;
  ed.Modified = true;
  TextLine& line = *v.curLine;
  if (v.col >= line.capacity) {
    if (!GrowOrReport(line, v.col + 1)) return;
    if (v.col > LastNonSpace(line) && !JoinOrReport(ed)) return;
  } else if (line[v.col] != ' ') {
    const int start = v.col;
    // The run ends where the class changes, so "don't" goes as one word, while in "a+b" only the a
    // goes.
    const int cls = CharClass(line[v.col]);
    while (CharClass(line[v.col]) == cls && v.col < line.capacity) ++v.col;
    const int removed = v.col - start;
    Shift(line, v.col, line.capacity, -removed);
    Blank(line, line.capacity - removed + 1, line.capacity);
    v.col = start;
  } else if (OnlySpacesFrom(line, v.col) && !JoinOrReport(ed)) {
    return;
  }
  // Reached after a removal or a join as well, so with the cursor at the start "foo  bar" becomes
  // "bar".
  CloseSpaces(*v.curLine, v.col);
}

void DeleteLine(EditorState& ed) {
  EditView& v = ed.view;
  ed.Modified = true;
  TextLine* old = v.curLine;
  if (!old->prev && !old->next) {
    // The only line is emptied instead of unlinked, since the view needs a cursor line.
    Blank(*old, 1, old->capacity);
  } else if (!old->prev) {
    v.topLine = v.curLine = old->next;
    old->next->prev = nullptr;
    DisposeLine(v, old);
  } else if (!old->next) {
    v.curLine = old->prev;
    old->prev->next = nullptr;
    DisposeLine(v, old);
  } else {
    if (old == v.topLine) v.topLine = old->next;
    v.curLine = old->next;
    // The neighbours are linked while old still holds its links; after DisposeLine it must not be
    // read.
    old->prev->next = old->next;
    old->next->prev = old->prev;
    DisposeLine(v, old);
  }
  v.col = 1;
  ResyncRows(ed);
}

}  // namespace editor
