#pragma once
// The one loop the dialogs run on: rows chosen with ChooseLine in a window,
// what a key does on each row, and a table of command keys (Esc and the
// extended keys), as the editor's key table has them. The dialog keeps its
// own state; the form runs its turns.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/environment.h"
#include "common/key_table.h"
#include "common/text.h"
#include "common/windows.h"
#include "platform/env/env.h"

namespace common {

enum class FormStep { kStay, kLeave };

// Where ChooseLine lays the rows: a bar width cells wide on each of count
// rows from column, row down.
struct FormRows {
  env::Column column = 1;
  env::Row row = 1;
  std::uint16_t width = 1;
  std::uint16_t count = 0;
};

template <typename Dialog>
struct Form {
  using Action = FormStep (*)(Dialog&, pc::KeyText&);
  using Hook = void (*)(Dialog&);
  struct CommandKey {
    std::uint8_t code;  // the extended key's scan code; 0 is Esc
    Action run;
  };

  FormRows rows;
  // What a key that is not extended does on each row (0-based, as
  // ChooseLine counts); one action alone serves every row.
  std::span<const Action> rowActions = {};
  std::span<const CommandKey> commandKeys = {};
  // What an extended key the table does not name does: nothing, unless set.
  Action otherCommand = nullptr;
  Hook labels = nullptr;   // once, when the dialog's window has opened
  Hook show = nullptr;     // before each choice: the values drawn again
  Hook chosen = nullptr;   // right after each choice, before the key acts
  Hook turnEnd = nullptr;  // after the key has acted, leaving or not
};

// A row that is a command (SEND FAX, COPY TO FAX, SCAN FAX) runs on Enter
// or Space; a character typed there, meant for a field, does nothing.
constexpr bool RunsCommand(const pc::KeyText& key) { return key == pc::kEnter || key == pc::kSpace; }

// A text row: the field of width cells from column, row, edited with the
// pad "_"; what is typed is kept through TrimUpper, cut to the capacity.
template <std::size_t N>
void EditFormText(env::WindowHandle window, env::Column column, env::Row row, std::uint16_t width,
                  pc::CountedString<N>& field, pc::KeyText& key) {
  field = TrimUpper(Windows().EditField(window, column, row, width, field.View(), "_", key));
}

// What the key that ended a choice on row does. After a command key the
// key is #0#0: what the command left in it was its own.
template <typename Dialog>
FormStep DispatchFormKey(const Form<Dialog>& form, Dialog& dialog, std::int16_t row, pc::KeyText& key) {
  if (key.At(1) == pc::kExtended) {
    const auto* command = FindKey(form.commandKeys, static_cast<std::uint8_t>(key.At(2)));
    const typename Form<Dialog>::Action run = command ? command->run : form.otherCommand;
    const FormStep step = run ? run(dialog, key) : FormStep::kStay;
    key = pc::kNoKey;
    return step;
  }
  const std::span<const typename Form<Dialog>::Action> actions = form.rowActions;
  if (actions.size() == 1) return actions.front()(dialog, key);
  if (row < 0 || static_cast<std::size_t>(row) >= actions.size() || !actions[row]) return FormStep::kStay;
  return actions[static_cast<std::size_t>(row)](dialog, key);
}

// Runs turns until an action leaves. Each turn the key starts as #0#0; the
// highlight stays on the row last chosen (row holds it, 0-based). window is
// read each turn, so a dialog may make its window anew in show.
template <typename Dialog>
void RunForm(env::WindowOps& windows, const env::WindowHandle& window, const Form<Dialog>& form, Dialog& dialog,
             std::int16_t& row) {
  for (;;) {
    pc::KeyText key = pc::kNoKey;
    if (form.show) form.show(dialog);
    windows.ChooseLine(window, form.rows.column, form.rows.row, form.rows.width, form.rows.count, 1, 1, row, key);
    if (form.chosen) form.chosen(dialog);
    const FormStep step = DispatchFormKey(form, dialog, row, key);
    if (form.turnEnd) form.turnEnd(dialog);
    if (step == FormStep::kLeave) return;
  }
}

// A whole dialog: its window made from its table row into window (which
// must stay where it is while the window lives), its labels written, its
// form run from the first row, and the window closed.
template <typename Dialog>
void RunDialog(const WindowLayout& layout, const Form<Dialog>& form, Dialog& dialog, env::WindowHandle& window) {
  MakeWindow(window, layout);
  Windows().OpenWindow(window);
  if (form.labels) form.labels(dialog);
  std::int16_t row = 0;
  RunForm(Windows(), window, form, dialog, row);
  Windows().CloseWindow(window);
}

}  // namespace common
