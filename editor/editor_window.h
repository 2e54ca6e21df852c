#pragma once
// The editor's frame: the "FAX EDITOR" window, its key loop, the "Editor
// Menu" and Exit.
#include "editor/editor_state.h"
#include "platform/pc/counted_string.h"

namespace editor {

// Lets the user edit until they leave the editor. The fax menu calls it
// with the state its program keeps for the editor.
void RunEditor(EditorState& ed, const EditorSetting& setting);

// The menu reached with Esc; stays open while a file command is cancelled.
void EditorMenu(EditorState& ed, pc::KeyText& key);
// Alt-X: leaves the editor once the user agrees (and has saved, if asked).
void Exit(EditorState& ed);

// Sets up the state for the bound environment and what the front-end hands
// over, its screen size cut to 3..25 rows and 1..80 columns; no window yet.
void SetUpState(EditorState& ed, env::WindowOps& windows, env::KeyboardOps& keyboard, const EditorSetting& setting);

}  // namespace editor
