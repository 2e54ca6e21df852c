/*
 * Turns one key into one editor command by looking it up in two tables, one for extended keys and
 * one for control characters. DispatchKey picks the table from the two bytes of the key and sends
 * printable characters straight to TypeChar. The key variable is passed through to the commands
 * that report a cancel in it.
 */
#include "editor/key_table.h"

#include <cstdint>
#include <span>

#include "common/key_table.h"
#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/movement.h"
#include "common/message_log.h"

namespace editor {

namespace {

using Command = void (*)(EditorState&, pc::KeyText&);

struct KeyCommand {
  std::uint8_t code;  // the scan code of an extended key, or the character
  Command run;
};

// Fits a command that needs only the state to the table's signature; key is left unchanged.
template <void (*F)(EditorState&)>
void Plain(EditorState& ed, pc::KeyText&) {
  F(ed);
}

void Save(EditorState& ed, pc::KeyText& key) { SaveText(ed, key, ed.WorkFile); }
void Open(EditorState& ed, pc::KeyText& key) { OpenText(ed, key, false, SaveMode::Open); }
void Messages(EditorState& ed, pc::KeyText&) { common::ShowSystemMessages(*ed.log); }

namespace scan = pc::scan;

// Esc arrives as an extended key with second byte 0, hence the first entry.
constexpr KeyCommand kExtendedKeys[] = {
    {0, EditorMenu},
    {scan::AltX, Plain<Exit>},
    {scan::F2, Save},
    {scan::F3, Open},
    {scan::F7, Messages},
    {scan::F8, NewCommand},
    {scan::Home, Plain<CursorHome>},
    {scan::Up, Plain<LineUp>},
    {scan::PgUp, Plain<PageUp>},
    {scan::Left, Plain<CursorLeft>},
    {scan::Right, Plain<CursorRight>},
    {scan::End, Plain<CursorEnd>},
    {scan::Down, Plain<LineDown>},
    {scan::PgDn, Plain<PageDown>},
    {scan::Ins, Plain<SwitchMode>},
    {scan::Del, Plain<DeleteUnder>},
    {scan::CtrlLeft, Plain<WordLeft>},
    {scan::CtrlRight, Plain<WordRight>},
    {scan::CtrlPgDn, Plain<ViewBack>},
    {scan::CtrlPgUp, Plain<ViewForward>},
};

constexpr KeyCommand kControlKeys[] = {
    {8, Plain<DeleteLeft>},   // Backspace
    {9, Plain<TabRight>},     // Tab
    {13, Plain<BreakLine>},   // Enter
    {14, Plain<SplitLine>},   // Ctrl-N
    {20, Plain<DeleteWord>},  // Ctrl-T
    {25, Plain<DeleteLine>},  // Ctrl-Y
};

void RunFrom(std::span<const KeyCommand> table, std::uint8_t code, EditorState& ed, pc::KeyText& key) {
  if (const KeyCommand* entry = common::FindKey(table, code)) entry->run(ed, key);
}

}  // namespace

// The bytes 65, 0 type an A and 13, 0 run BreakLine. A key with a second byte other than 0 but no
// extended prefix does nothing. Commands ask for the cursor to be placed afresh; typing does not
// ask for it here.
void DispatchKey(EditorState& ed, pc::KeyText& key) {
  // Unsigned, so that characters from 128 up pass the test for 32 and are typed.
  const auto first = static_cast<std::uint8_t>(key.At(1));
  const auto second = static_cast<std::uint8_t>(key.At(2));
  if (first == pc::kExtended) {
    ed.PlaceCursor = true;
    RunFrom(kExtendedKeys, second, ed, key);
  } else if (second == 0) {
    if (first >= 32) {
      TypeChar(ed, first);
    } else {
      ed.PlaceCursor = true;
      RunFrom(kControlKeys, first, ed, key);
    }
  }
}

}  // namespace editor
