/*
 * Shows the message through AskKey, which waits for a key.
 */
#include "editor/editor_error.h"

#include "common/windows.h"

namespace editor {

void EditorError(std::string_view message) { common::AskKey("Error Message", message.substr(0, 80), "ALL"); }

}  // namespace editor
