#pragma once
// Keys written the way people read them, for scripts and messages:
//   Enter Esc Tab Backspace Space Up Down Left Right Home End PgUp PgDn Ins
//   Del F1..F10 Ctrl-Left Ctrl-Right Ctrl-PgUp Ctrl-PgDn Alt-A..Alt-Z
//   Ctrl-A..Ctrl-Z, a single character (y, 7, ü), "quoted text" (each of
//   its characters; \" and \\ inside), #13 or #27#72 (the key text's
//   bytes), and Idle (no key for one wait; see HeadlessFrontEnd).
// Tokens are separated by blanks; names are not case-sensitive.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/counted_string.h"

namespace screen {

// One scripted step: a key, or nothing for an Idle step.
using ScriptStep = std::optional<pc::KeyText>;

// Throws std::invalid_argument naming the token it does not know.
std::vector<ScriptStep> ParseKeyScript(std::string_view script);
// Each character of a UTF-8 text as its key (CP437): "\r" and "\n" are
// Enter, "\t" Tab, "\b" Backspace.
std::vector<pc::KeyText> TextKeys(std::string_view text);

// "Enter", "F7", "Alt-X", "a", "#27#99" for what has no name.
std::string KeyName(const pc::KeyText& key);

// The key with this name, if it is one.
std::optional<pc::KeyText> KeyFromName(std::string_view name);

}  // namespace screen
