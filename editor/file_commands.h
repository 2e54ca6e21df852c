#pragma once
// Open, New, Add File, Save and Save as, and the questions they ask. Each
// takes the key loop's key variable and sets it to #0#0 when the user
// cancels, which keeps the "Editor Menu" open.
#include <string_view>

#include "editor/editor_state.h"
#include "platform/pc/counted_string.h"

namespace editor {

enum class SaveMode { Exit, Open, Add };

// Offers to save unsaved changes ('Y', 'N' or #27 for a cancel); in exit
// mode the answer is whether to leave the editor after "Quit Editor?".
char QuerySave(EditorState& ed, SaveMode mode);
bool SaveText(EditorState& ed, pc::KeyText& key, FileName name);
bool SaveTextAs(EditorState& ed, pc::KeyText& key, pc::CountedString<66>& workFile);
// Open (add false) or Add File (add true).
void OpenText(EditorState& ed, pc::KeyText& key, bool add, SaveMode mode);
// F8 and the menu's "New".
void NewCommand(EditorState& ed, pc::KeyText& key);
void NewText(EditorState& ed);

// The file picker on the document directory in create mode; the chosen
// base name with ".TXT", or empty when the user gave up.
void PromptFileName(EditorState& ed, FileName& name, std::string_view title);
bool CanOpenFile(std::string_view name);
// A name without a drive or root is completed with the document directory.
void QualifyName(FileName& name, std::string_view docDir);
// The name without the document directory, when that occurs in it.
FileName DisplayName(const FileName& name, std::string_view docDir);

}  // namespace editor
