#pragma once
// Everything the editor keeps while it is open, set afresh on every entry.
// The program keeps it in its own data for the whole run: the dispose
// procedure reads the window handle in it when the windows module discards
// the window, which may be after the program's end left the editor.
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/line_store.h"
#include "editor/screen_shadow.h"
#include "platform/env/env.h"
#include "platform/pc/counted_string.h"
#include "common/message_log_record.h"

namespace editor {

// Names as the file commands carry them.
using FileName = pc::CountedString<80>;

// What the front-end hands the editor on each entry.
struct EditorSetting {
  std::string_view docDir;    // where texts are opened and saved, ending with "\"
  std::string_view groupDir;  // the group files the file picker previews
  std::uint8_t screenRows = 25;
  std::uint16_t screenColumns = 80;
  common::MessageLog& log;
};

struct EditorState {
  env::WindowOps* windows = nullptr;
  env::KeyboardOps* keyboard = nullptr;
  env::WindowHandle EditorWindow = nullptr;
  // The front-end's, for the time the editor is open.
  std::string DocDir;
  std::string GroupDir;
  common::MessageLog* log = nullptr;

  EditView view;
  bool Modified = false;
  pc::CountedString<66> WorkFile;  // without the document directory when it lies there
  bool QuitRequested = false;
  bool PlaceCursor = false;
  int TabWidth = 8;
  std::uint16_t SavedCursorShape = 0;

  // The screen size the editor works with: the front-end's, cut to what
  // the shadow holds.
  int ScreenRows = ScreenShadow::kRows;
  int ScreenColumns = ScreenShadow::kColumns;
  ScreenShadow shadow;
  pc::CountedString<255> lastTitle;
};

// The apostrophe, the digits and the letters.
bool IsWordChar(std::uint8_t c);
// For the word commands: 1 a space, 2 a word character, 3 any other.
int CharClass(std::uint8_t c);

}  // namespace editor
