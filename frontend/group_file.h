#pragma once
// Group files: a whole send job, the 385 bytes of the send record, stored
// as base + ".FAX" in GroupDir to be loaded into the form again or sent as
// it stands.
#include <string_view>

#include "frontend/praven_data.h"
#include "platform/pc/counted_string.h"

namespace frontend {

inline constexpr std::string_view kGroupPattern = "*.FAX";

// F2 of the send form: stores the form under the current group file (type
// group) or under a new name asked for (type single), asking before it
// overwrites a file.
void SaveGroupFile(PravenData& p);

// Lets the user choose or create a group file and loads it into the form;
// the transmit type becomes group, or single again when no group file is
// chosen at all. Leaves key at #0#0.
void ChooseGroupFile(PravenData& p, pc::KeyText& key);

}  // namespace frontend
