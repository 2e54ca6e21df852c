#pragma once
// The commands that change the text, one per key. Each works on the cursor
// line and leaves the drawing to the refresh after the key; only typing
// draws its line at once. Failures are shown in the error box.
#include <cstdint>

#include "editor/editor_state.h"

namespace editor {

void TypeChar(EditorState& ed, std::uint8_t c);  // a character key, 32 to 255
void SwitchMode(EditorState& ed);                // Ins: insert <-> overwrite
void DeleteLeft(EditorState& ed);                // Backspace
void DeleteUnder(EditorState& ed);               // Del
void TabRight(EditorState& ed);                  // Tab
void BreakLine(EditorState& ed);                 // Enter
void SplitLine(EditorState& ed);                 // Ctrl-N: break, cursor stays
void DeleteWord(EditorState& ed);                // Ctrl-T
void DeleteLine(EditorState& ed);                // Ctrl-Y

// JoinNextLine, with its refusal shown; true when joined.
bool JoinOrReport(EditorState& ed);

}  // namespace editor
