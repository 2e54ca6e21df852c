#pragma once
// The editor's text files: lines of CP437 bytes separated by 13 10, ended by
// 26 26, read and written through DOS file handles.
#include <cstdint>
#include <string_view>

#include "editor/editor_state.h"
#include "platform/pc/counted_string.h"

namespace editor {

inline constexpr std::string_view kPartialRead = "File too big! Partial file read !!! ";
inline constexpr std::string_view kDiskFull = "Disk full !!! ";

// The text for an I/O result code; "Fatal Error !!! " for a code it lacks.
pc::CountedString<80> IOMessage(std::uint16_t code);

// Reads the file into the text below the cursor line (into the cursor line
// itself when the text is one blank line); the cursor ends at the start of
// what was read. False, after a message, when the file could not be read
// to its end: what was read stays in the text.
bool LoadFile(EditorState& ed, std::string_view name);

// Writes the lines from `first` to the end of the text. The file is
// replaced only once the whole text is on disk, so a failed save leaves
// the old file as it was. False, after a message, on any failure.
bool WriteLines(std::string_view name, const TextLine* first);

}  // namespace editor
