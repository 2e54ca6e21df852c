#pragma once
// The commands that move the cursor or the view, one per key. They leave
// the text and the modified flag alone; the refresh after the key scrolls
// sideways and redraws.
#include "editor/editor_state.h"

namespace editor {

void CursorHome(EditorState& ed);
void CursorEnd(EditorState& ed);
void CursorLeft(EditorState& ed);
void CursorRight(EditorState& ed);
void LineUp(EditorState& ed);
void LineDown(EditorState& ed);
void PageUp(EditorState& ed);
void PageDown(EditorState& ed);
void ViewBack(EditorState& ed);     // Ctrl-PgDn: the view one line back
void ViewForward(EditorState& ed);  // Ctrl-PgUp: the view one line forward
void WordLeft(EditorState& ed);     // Ctrl-Left
void WordRight(EditorState& ed);    // Ctrl-Right

// LastNonSpace + 1, but at most the capacity.
int TextEnd(const TextLine& line);

}  // namespace editor
