#pragma once
// Which command each key runs.
#include "editor/editor_state.h"
#include "platform/pc/counted_string.h"

namespace editor {

// Runs the command of one key. key is handed on to the file commands as
// their key variable; a key the table does not name is ignored.
void DispatchKey(EditorState& ed, pc::KeyText& key);

}  // namespace editor
