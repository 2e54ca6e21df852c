#pragma once
// The file chooser of the shell and the editor: a list of the files of a
// directory with type-ahead search, a chooser of the file type, and the
// one-line entry of a new file name.
#include <cstdint>
#include <string_view>

#include "platform/pc/counted_string.h"

namespace frontend {

// Lets the user choose a file of `directory` matching `pattern`. On return
// `key` holds the key that ended the choice (Enter or Esc); `name` holds the
// chosen name, `directory` and `pattern` may have been changed by the user.
// `createMode` other than 0 offers creating a new file.
void PickFile(pc::CountedString<255>& directory, pc::CountedString<255>& name, pc::CountedString<255>& pattern,
              pc::KeyText& key, std::string_view title, std::uint8_t createMode);

// Asks for a new file name in a one-line box; an empty `name` on return
// means the user gave up.
void AskName(pc::CountedString<255>& name, std::string_view pattern, std::string_view title);

}  // namespace frontend
