#pragma once
// The windows of both programs, each described once: style, text area,
// screen rectangle and title, as MakeWindow builds them. A window whose size
// or place follows its text or the screen is made from its row by the
// function after the table.
#include <cstdint>
#include <string_view>

#include "platform/env/places.h"

namespace common {

inline constexpr std::uint8_t kDialogStyle = 48;  // framed, takes input
inline constexpr std::uint8_t kStatusStyle = 16;  // framed, takes no input

struct WindowLayout {
  std::uint8_t style = kDialogStyle;
  env::TextArea textArea;
  env::Rect rect;
  std::string_view title;   // empty where the caller names the window
  std::uint8_t option = 0;  // handed to DefineWindow unchanged; 0 in every window
};

// clang-format off
//                                                  style         text area   rectangle         title
inline constexpr WindowLayout kSendMenuWindow       {kDialogStyle, {255, 12}, {5, 5, 75, 17},   "Send Menu"};
inline constexpr WindowLayout kScanWindow           {kDialogStyle, {70, 12},  {5, 5, 75, 17},   "Scan documents from LUMIS 7"};
inline constexpr WindowLayout kScanMessageWindow    {kDialogStyle, {30, 1},   {25, 8, 55, 9},   "Scan Message"};
inline constexpr WindowLayout kConfigurationWindow  {kDialogStyle, {255, 12}, {5, 5, 75, 17},   "Fax Configuration"};
inline constexpr WindowLayout kFaxMenuWindow        {kDialogStyle, {20, 5},   {30, 10, 60, 20}, "Fax Menu"};
inline constexpr WindowLayout kEditorMenuWindow     {kDialogStyle, {12, 6},   {60, 2, 78, 9},   "Editor Menu"};
inline constexpr WindowLayout kEditorWindow         {kDialogStyle, {80, 24},  {1, 1, 80, 25},   "FAX EDITOR"};
inline constexpr WindowLayout kSystemMessagesWindow {kDialogStyle, {70, 15},  {5, 5, 75, 21},   "SYSTEM MESSAGES"};
inline constexpr WindowLayout kNameEntryWindow      {kDialogStyle, {17, 1},   {30, 20, 70, 21}, {}};
inline constexpr WindowLayout kFileTypeWindow       {kDialogStyle, {22, 1},   {30, 20, 55, 21}, {}};
inline constexpr WindowLayout kFilesWindow          {kDialogStyle, {8, 15},   {65, 4, 74, 21},  "Files"};
inline constexpr WindowLayout kSendFaxRecordWindow  {kDialogStyle, {50, 5},   {15, 17, 65, 23}, "SendFax record"};
inline constexpr WindowLayout kStatusWindow         {kStatusStyle, {65, 2},   {5, 20, 75, 24},  "Current Fax Status"};
inline constexpr WindowLayout kErrorWindow          {kDialogStyle, {28, 1},   {20, 15, 80, 20}, "Error"};
// clang-format on

// The editor ends at the screen's last column and row.
constexpr WindowLayout EditorWindow(std::uint8_t screenColumns, std::uint8_t screenRows) {
  WindowLayout layout = kEditorWindow;
  layout.rect.right = screenColumns;
  layout.rect.bottom = screenRows;
  return layout;
}

// One row of the file list for each entry shown.
constexpr WindowLayout FilesWindow(std::uint16_t shownEntries) {
  WindowLayout layout = kFilesWindow;
  layout.textArea.rows = shownEntries;
  return layout;
}

// A message of length characters, at least 28 columns wide.
constexpr WindowLayout ErrorWindow(std::uint8_t length) {
  WindowLayout layout = kErrorWindow;
  if (length > layout.textArea.columns) layout.textArea.columns = length;
  return layout;
}

// AskKey's box: the question's length characters on row 20, centred on
// column 40. The edges are bytes, as they always were: a question too long
// for the screen wraps them instead of going below column 1.
constexpr WindowLayout AskKeyWindow(std::uint8_t length, std::string_view title) {
  const auto half = static_cast<std::uint8_t>(length / 2);
  return WindowLayout{kDialogStyle,
                      {length, 1},
                      {static_cast<std::uint8_t>(39 - half), 20, static_cast<std::uint8_t>(41 + half), 20},
                      title};
}

}  // namespace common
