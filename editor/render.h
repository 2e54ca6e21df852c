#pragma once
// The text on the screen: rows are built from the lines, compared with the
// shadow and sent to the "FAX EDITOR" window only when they changed.
#include <cstdint>

#include "editor/editor_state.h"
#include "platform/pc/counted_string.h"

namespace editor {

using RowText = pc::CountedString<255>;

// ScreenColumns characters: the line from column hscroll on, spaces past it.
RowText BuildRow(const EditorState& ed, const TextLine& line);
bool PutRow(EditorState& ed, const RowText& text, int windowRow, std::uint8_t attribute);
// Sends the shadow's row to the window.
void WriteRow(EditorState& ed, int windowRow);
// BuildRow, PutRow, and WriteRow when the row changed.
void DrawLine(EditorState& ed, const TextLine& line, int windowRow);

void RenderView(EditorState& ed);
// The cursor line first, then the whole view.
void RenderAll(EditorState& ed);
// Scrolls the view sideways so that the cursor column shows.
void AdjustHScroll(EditorState& ed);
// Counts the cursor's row afresh from topLine, scrolling when it would
// fall below the view. curLine must be topLine or below it.
void ResyncRows(EditorState& ed);
// After every key: scroll sideways, place the cursor if asked, redraw.
void Refresh(EditorState& ed);
// Puts the work file's name in the window title when it has changed.
void ShowTitle(EditorState& ed);

}  // namespace editor
