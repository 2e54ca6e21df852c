#pragma once
// Every window of the programs is made here, from the program's own heap;
// the windows module hands it back to FreeWindow when it discards it.
#include <cstdint>
#include <string_view>

#include "common/window_table.h"
#include "platform/env/window_record.h"

namespace common {

// On return handle names the new, cleared window laid out as the table
// row says (window_table.h), or is empty when no cell buffer could be had
// (the reason is written to standard output and a line is awaited).
void MakeWindow(env::WindowHandle& handle, const WindowLayout& layout);
// The same with the caller's title: the name entry, the file-type chooser.
void MakeWindow(env::WindowHandle& handle, const WindowLayout& layout, std::string_view title);

// The dispose procedure stored in every record: handleVariable is the
// address of the env::WindowHandle the window was made into. Called by the
// windows module only; frees the cell buffer and the record, leaves the
// handle variable as it is.
void FreeWindow(void* handleVariable);

// Run by the exit hook after the windows module has released the program's
// windows: withdraws the dispose procedure and any cell buffer still
// published, so nothing can call into a program that has ended.
void EndWindows();

// A one-line question box that waits for one of keys: single characters and
// "ESC", "CR", "SP", space-separated, any case; "ALL" takes any key. Returns
// the key's character in upper case (#27 for Esc and extended keys, #13,
// " ").
char AskKey(std::string_view title, std::string_view question, std::string_view keys);

// Beeps and shows message in an "Error" box until a key is pressed; on the
// plain DOS screen it writes the message to standard output instead and
// does not wait for a key.
void ErrorBox(std::string_view message);

}  // namespace common
