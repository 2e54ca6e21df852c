/*
 * Runs one editing session in its own window, from filling the state to restoring the cursor
 * shape, and shows the pop-up menu of file commands. RunEditor opens the window, starts a text of
 * one blank line and stays in KeyLoop until QuitRequested is set. KeyLoop hands each key to
 * DispatchKey, which can come back here for EditorMenu or Exit. Menu rows run the file commands,
 * and these report a cancel through the key variable that MenuItem reads afterwards.
 */
#include "editor/editor_window.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/environment.h"
#include "common/form.h"
#include "common/numbers.h"
#include "common/windows.h"
#include "editor/editor_error.h"
#include "editor/file_commands.h"
#include "editor/key_table.h"
#include "editor/render.h"
#include "platform/bios/bios_calls.h"
#include "platform/rtl/system.h"
#include "common/message_log.h"

namespace editor {

namespace {

// The amounts go out as their low 16 bits, read as signed.
std::string Low16Text(std::size_t amount) {
  // An amount of 40000 comes out as -25536, and 65536 as 0.
  return common::IntText(static_cast<std::int16_t>(static_cast<std::uint16_t>(amount & 0xFFFF)), 0);
}

void TraceMemory(EditorState& ed) {
  common::AddLogLine(*ed.log, "MEM Scrivo: " + Low16Text(rtl::MemAvail()) + " " + Low16Text(rtl::MaxAvail()));
}

void KeyLoop(EditorState& ed) {
  // The flag is tested only here, so the key that sets it is still followed by one Refresh.
  while (!ed.QuitRequested) {
    ShowTitle(ed);
    pc::KeyText key = pc::kNoKey;
    ed.keyboard->ReadKeyText(key);
    DispatchKey(ed, key);
    Refresh(ed);
  }
}

struct EditorMenuDialog {
  EditorState& ed;
  env::WindowHandle window = nullptr;
};

using common::FormStep;

// An item runs on Enter with the key at Esc: the menu closes after it
// unless the item's own dialog left another key.
template <void (*Item)(EditorState&, pc::KeyText&)>
FormStep MenuItem(EditorMenuDialog& menu, const common::FormPlace&, pc::KeyText& key) {
  if (key != pc::kEnter) return FormStep::kStay;
  key = pc::kEsc;
  Item(menu.ed, key);
  // A cancelled file command has put kNoKey in key, which keeps the form open for another choice.
  return key == pc::kEsc ? FormStep::kLeave : FormStep::kStay;
}

void OpenItem(EditorState& ed, pc::KeyText& key) { OpenText(ed, key, false, SaveMode::Open); }
void AddFileItem(EditorState& ed, pc::KeyText& key) { OpenText(ed, key, true, SaveMode::Add); }
void SaveItem(EditorState& ed, pc::KeyText& key) { SaveText(ed, key, ed.WorkFile); }
void SaveAsItem(EditorState& ed, pc::KeyText& key) { SaveTextAs(ed, key, ed.WorkFile); }
// The key stays at Esc, so the menu closes even when the user decides not to quit.
void ExitItem(EditorState& ed, pc::KeyText&) { Exit(ed); }

FormStep LeaveMenu(EditorMenuDialog&, pc::KeyText&) { return FormStep::kLeave; }

using MenuForm = common::Form<EditorMenuDialog>;
using MenuRow = common::FormRow<EditorMenuDialog>;

constexpr MenuRow kMenuRows[] = {
    {.label = "Open      F3", .action = MenuItem<OpenItem>},
    {.label = "New         ", .action = MenuItem<NewCommand>},
    {.label = "Add File    ", .action = MenuItem<AddFileItem>},
    {.label = "Save      F2", .action = MenuItem<SaveItem>},
    {.label = "Save as..   ", .action = MenuItem<SaveAsItem>},
    {.label = "Exit   Alt-X", .action = MenuItem<ExitItem>},
};
constexpr MenuForm::CommandKey kMenuKeys[] = {{0, LeaveMenu}};  // Esc

constexpr MenuForm kEditorMenuForm{
    .bar = {.column = 1, .row = 1, .width = 12},
    .rows = kMenuRows,
    .commandKeys = kMenuKeys,
};

}  // namespace

void SetUpState(EditorState& ed, env::WindowOps& windows, env::KeyboardOps& keyboard, const EditorSetting& setting) {
  // Starting from a fresh state drops whatever an earlier session left, such as a set
  // QuitRequested that would end KeyLoop at once.
  ed = EditorState{};
  ed.windows = &windows;
  ed.keyboard = &keyboard;
  ed.DocDir = setting.docDir;
  ed.GroupDir = setting.groupDir;
  ed.log = &setting.log;
  // The shadow holds at most 25 x 80 cells, and the view needs a text row.
  ed.ScreenRows = std::clamp<int>(setting.screenRows, 3, ScreenShadow::kRows);
  // The width is read as signed 16 bits before the cut, so 40000 would count as -25536 and become
  // 1, not 80.
  ed.ScreenColumns = std::clamp<int>(static_cast<std::int16_t>(setting.screenColumns), 1, ScreenShadow::kColumns);
  ed.TabWidth = 8;
  ed.PlaceCursor = true;
  ed.shadow.Reset(ed.ScreenRows, ed.ScreenColumns);
  ed.lastTitle = std::string_view("NONAME");
}

void RunEditor(EditorState& ed, const EditorSetting& setting) {
  SetUpState(ed, common::Windows(), common::Keyboard(), setting);
  common::MakeWindow(ed.EditorWindow, common::EditorWindow(static_cast<std::uint8_t>(ed.ScreenColumns),
                                                         static_cast<std::uint8_t>(ed.ScreenRows)));
  // Leaving here is early enough that no cursor shape has been saved and no text made, so nothing
  // has to be undone.
  if (!ed.EditorWindow) return;  // nothing to edit in; MakeWindow has said why
  ed.windows->OpenWindow(ed.EditorWindow);
  ed.SavedCursorShape = bios::GetCursorShape();
  TraceMemory(ed);
  // StartText sets the view's bottom to ScreenRows - 2, so 25 screen rows give 23 text rows and 3
  // give one. On failure there is no text to free, but the window is still closed and the cursor
  // restored below.
  if (!StartText(ed.view, ed.ScreenRows)) {
    EditorError(kNoMemory);
  } else {
    ed.Modified = false;
    ed.windows->GotoAt(ed.EditorWindow, 1, 1);
    RenderAll(ed);
    KeyLoop(ed);
    FreeText(ed.view);
  }
  ed.windows->CloseWindow(ed.EditorWindow);
  bios::SetCursorShape(ed.SavedCursorShape);
}

void EditorMenu(EditorState& ed, pc::KeyText& key) {
  EditorMenuDialog menu{ed};
  common::MakeWindow(menu.window, common::kEditorMenuWindow);
  ed.windows->OpenWindow(menu.window);
  common::WriteFormLabels(*ed.windows, menu.window, kEditorMenuForm, menu);
  std::int16_t choice = 0;
  common::RunForm(*ed.windows, menu.window, kEditorMenuForm, menu, choice);
  ed.windows->CloseWindow(menu.window);
  key = pc::kEsc;  // the menu ends on Esc, pressed or left by an item
}

// Only 'Y' ends the session: 'N' and the cancel code both leave the flag false, and KeyLoop goes
// on.
void Exit(EditorState& ed) { ed.QuitRequested = QuerySave(ed, SaveMode::Exit) == 'Y'; }

}  // namespace editor
