#pragma once
// The editor's one way of telling the user something went wrong.
#include <string_view>

namespace editor {

// An "Error Message" box that any key dismisses; up to 80 characters show.
void EditorError(std::string_view message);

inline constexpr std::string_view kNoMemory = "No more memory available !!! ";
inline constexpr std::string_view kLineTooLong = "Line too long !!! ";

}  // namespace editor
