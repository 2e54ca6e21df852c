#pragma once
// Keys as the dialogs read them.
#include "platform/pc/counted_string.h"

namespace frontend {

// A row that is a command (SEND FAX, COPY TO FAX, SCAN FAX) runs on Enter
// or Space; a character typed there, meant for a field, does nothing.
constexpr bool RunsCommand(const pc::KeyText& key) { return key == pc::kEnter || key == pc::kSpace; }

}  // namespace frontend
