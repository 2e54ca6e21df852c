#pragma once
// The file chooser of the shell and the editor: a short scrolling list of the
// files of a directory with type-ahead search, a chooser of the file type,
// and the one-line entry of a new file name.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc/counted_string.h"
#include "common/message_log_record.h"

namespace picker {

// What the picker takes from its program: the log its memory lines go to,
// and the folder of the group files it previews in create mode.
struct PickerContext {
  common::MessageLog& log;
  std::string_view groupDir;  // ends with "\"
};

// Lets the user choose a file of `directory` matching `pattern`. On return
// `name` is the chosen base name (no extension) or empty, `directory` ends
// with "\" or is empty when the choice was cancelled or refused, `pattern`
// may have been changed by the file-type chooser, and `key` is #0#0.
// With `createMode` 1 the first entry offers "<CREATE>" and Space previews
// the highlighted group file.
void PickFile(const PickerContext& context, pc::CountedString<255>& directory, pc::CountedString<255>& name,
              pc::CountedString<255>& pattern, pc::KeyText& key, std::string_view title, std::uint8_t createMode);

// Asks for a new base name in a one-line box: a non-empty name, or "*" when
// the user pressed Esc. The pattern is not used.
void AskName(pc::CountedString<255>& name, std::string_view pattern, std::string_view title);

// --- The list itself, kept apart from the windows so it can be checked alone.

using FileEntry = pc::CountedString<8>;
// One block of 4608 bytes: the first entry and up to 511 file names.
inline constexpr std::size_t kFileListEntries = 512;
inline constexpr int kMaxListRows = 15;
inline constexpr std::string_view kCreateEntry = "<CREATE>";

// A file name as the list shows it: the part before its first "." cut to 8.
FileEntry ListedName(std::string_view fileName);
// Sorts every entry but the first, which stays on top.
void SortListedNames(std::span<FileEntry> entries);

// Which part of the list shows and where the highlight is.
struct ListView {
  explicit ListView(int entries);
  int count;            // entries in the list, the first included
  int visibleRows;      // count, but at most 15
  int top = 1;          // 1-based entry shown on the first row
  int highlight = 0;    // 0-based row
  std::string search;   // type-ahead text, upper case
  // The 1-based entry under the highlight.
  int Chosen() const { return top + highlight; }
};

// What a key that ended one turn of the list does to the view: scrolling,
// type-ahead and its search text, and keeping the highlight on a row.
void ApplyListKey(ListView& view, std::span<const FileEntry> entries, const pc::KeyText& key);

}  // namespace picker
