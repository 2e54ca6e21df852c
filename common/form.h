#pragma once
// The one loop the dialogs run on. A dialog is a list of rows, each one
// descriptor: its label, and what the row is: a text field (shown, edited
// and stored by the form), a command that runs on Enter or Space, or an
// action of the dialog's own (a switch, a menu item). From the list the form
// writes the labels, shows the values before each choice (ChooseLine), and
// hands keys on between the choice and the fields: the key that ends a
// choice opens the chosen row's field as its first key, and the key a field
// ends with (Esc, Up, Down, a function key) is the next choice's first, so
// a user's Esc or Down in a field means the dialog's Esc or the next row in
// the same press. Esc and the extended keys go by a table of command keys,
// as the editor's do. The dialog keeps its own state; the form runs its
// turns.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/environment.h"
#include "common/key_table.h"
#include "common/text.h"
#include "common/windows.h"
#include "platform/env/env.h"

namespace common {

enum class FormStep {
  kStay,    // the next choice waits for a key
  kHandOn,  // the key left in the row's key (the one its field ended with) is the next choice's first
  kLeave,
};

// Where a row's value lies in the dialog's window.
struct FormPlace {
  env::Column column;
  env::Row row;
};

// A text of any capacity, as a field row edits it in place.
class FormText {
 public:
  template <std::size_t N>
  FormText(pc::CountedString<N>& text) : length_(text.length), chars_(text.chars), capacity_(N) {}  // NOLINT

  std::string_view View() const;
  // Cut at the capacity, as every text is stored.
  void Assign(std::string_view text);

 private:
  std::uint8_t& length_;
  char* chars_;
  std::size_t capacity_;
};

template <typename Dialog>
struct FormRow {
  using Text = FormText (*)(Dialog&);
  using Shown = std::string (*)(Dialog&);
  using Command = FormStep (*)(Dialog&);
  using Action = FormStep (*)(Dialog&, const FormPlace&, pc::KeyText&);

  std::string_view label = {};  // written once, at the bar's column
  // A field: the text it edits in width cells (with the pad "_"); what is
  // typed is kept through TrimUpper, cut to the text's capacity.
  Text field = nullptr;
  std::uint16_t width = 0;
  // The value, padded or cut to shownWidth cells (0: as it is): shown's
  // text, or else the field's.
  Shown shown = nullptr;
  std::uint16_t shownWidth = 0;
  // A command runs on Enter or Space only: nothing else, an arrow least of
  // all, sends a fax.
  Command command = nullptr;
  // Any other row: what the key that ended the choice does on it.
  Action action = nullptr;
};

// Where ChooseLine lays the bar: width cells from column on each row, the
// first row at row.
struct FormBar {
  env::Column column = 1;
  env::Row row = 1;
  std::uint16_t width = 1;
};

template <typename Dialog>
struct Form {
  using Action = FormStep (*)(Dialog&, pc::KeyText&);
  using RowAction = typename FormRow<Dialog>::Action;
  using Hook = void (*)(Dialog&);
  struct CommandKey {
    std::uint8_t code;  // the extended key's scan code; 0 is Esc
    Action run;
  };

  FormBar bar = {};
  env::Column valueColumn = 1;  // where the rows' values show
  std::span<const FormRow<Dialog>> rows = {};
  // A list instead of rows: count rows, all alike, each doing everyRow.
  RowAction everyRow = nullptr;
  std::uint16_t count = 0;
  std::string_view footer = {};  // written once, with the labels
  env::Row footerRow = 11;
  std::span<const CommandKey> commandKeys = {};
  // What an extended key the table does not name does: nothing, unless set.
  Action otherCommand = nullptr;
  Hook labels = nullptr;   // once, after the rows' labels: what more is written once
  Hook show = nullptr;     // before each choice, before the rows' values
  Hook chosen = nullptr;   // right after each choice, before the key acts
  Hook turnEnd = nullptr;  // after the key has acted, leaving or not
};

// A row that is a command (SEND FAX, COPY TO FAX, SCAN FAX) runs on Enter
// or Space; a character typed there, meant for a field, does nothing.
constexpr bool RunsCommand(const pc::KeyText& key) { return key == pc::kEnter || key == pc::kSpace; }

// Up or Down: they end a choice only past the first or the last row.
bool IsArrow(const pc::KeyText& key);

// What a row whose field has just ended does with the key: Esc and the
// extended keys go on to the next choice; Enter and Tab stay with the field.
FormStep FieldEnded(const pc::KeyText& key);

template <typename Dialog>
std::uint16_t FormRowCount(const Form<Dialog>& form) {
  return form.everyRow ? form.count : static_cast<std::uint16_t>(form.rows.size());
}

// The place of row index (0-based, as ChooseLine counts).
template <typename Dialog>
FormPlace PlaceOfRow(const Form<Dialog>& form, std::size_t index) {
  return {form.valueColumn, form.bar.row.Value() + static_cast<int>(index)};
}

// The place of the row that runs action, for a command key that draws on it.
template <typename Dialog>
FormPlace PlaceOfRow(const Form<Dialog>& form, typename FormRow<Dialog>::Action action) {
  std::size_t index = 0;
  while (index < form.rows.size() && form.rows[index].action != action) ++index;
  return PlaceOfRow(form, index);
}

// The labels and the footer, and what the dialog writes once besides.
template <typename Dialog>
void WriteFormLabels(env::WindowOps& windows, env::WindowHandle window, const Form<Dialog>& form, Dialog& dialog) {
  for (std::size_t i = 0; i < form.rows.size(); ++i) {
    if (!form.rows[i].label.empty()) windows.WriteAt(window, form.bar.column, PlaceOfRow(form, i).row, form.rows[i].label);
  }
  if (!form.footer.empty()) windows.WriteAt(window, form.bar.column, form.footerRow, form.footer);
  if (form.labels) form.labels(dialog);
}

// Each row's value where it shows.
template <typename Dialog>
void ShowFormValues(env::WindowOps& windows, env::WindowHandle window, const Form<Dialog>& form, Dialog& dialog) {
  for (std::size_t i = 0; i < form.rows.size(); ++i) {
    const FormRow<Dialog>& row = form.rows[i];
    if (!row.shown && !row.field) continue;
    std::string value = row.shown ? row.shown(dialog) : std::string(row.field(dialog).View());
    if (row.shownWidth > 0) value = PadText(value, static_cast<std::int16_t>(row.shownWidth), 0, ' ');
    const FormPlace place = PlaceOfRow(form, i);
    windows.WriteAt(window, place.column, place.row, value);
  }
}

// A field row: its text edited with the key that ended the choice as the
// first key, and kept as typed.
template <typename Dialog>
FormStep EditFormRow(env::WindowOps& windows, env::WindowHandle window, const FormRow<Dialog>& row,
                     const FormPlace& place, Dialog& dialog, pc::KeyText& key) {
  FormText text = row.field(dialog);
  text.Assign(TrimUpper(windows.EditField(window, place.column, place.row, row.width, text.View(), "_", key)));
  return FieldEnded(key);
}

// What the key that ended the choice does on row (0-based); a field is
// edited through windows, or the program's windows module when none is
// given.
template <typename Dialog>
FormStep ActOnRow(const Form<Dialog>& form, Dialog& dialog, std::int16_t index, pc::KeyText& key,
                  env::WindowOps* windows, env::WindowHandle window) {
  const FormPlace place{form.valueColumn, form.bar.row.Value() + index};
  if (form.everyRow) return form.everyRow(dialog, place, key);
  if (index < 0 || static_cast<std::size_t>(index) >= form.rows.size()) return FormStep::kStay;
  const FormRow<Dialog>& row = form.rows[static_cast<std::size_t>(index)];
  if (row.field) return EditFormRow(windows ? *windows : Windows(), window, row, place, dialog, key);
  if (row.command) return RunsCommand(key) ? row.command(dialog) : FormStep::kStay;
  if (row.action) return row.action(dialog, place, key);
  return FormStep::kStay;
}

// What the key that ended a choice on row does. A command key goes by the
// table, and after it the key is #0#0: what the command left in it was its
// own. Up or Down, which end a choice past its first or last row, act on
// that row as every other key does, unless the table names them.
template <typename Dialog>
FormStep DispatchFormKey(const Form<Dialog>& form, Dialog& dialog, std::int16_t row, pc::KeyText& key,
                         env::WindowOps* windows = nullptr, env::WindowHandle window = nullptr) {
  if (key.At(1) != pc::kExtended) return ActOnRow(form, dialog, row, key, windows, window);
  const auto* command = FindKey(form.commandKeys, static_cast<std::uint8_t>(key.At(2)));
  if (!command && IsArrow(key)) return ActOnRow(form, dialog, row, key, windows, window);
  const typename Form<Dialog>::Action run = command ? command->run : form.otherCommand;
  const FormStep step = run ? run(dialog, key) : FormStep::kStay;
  key = pc::kNoKey;
  return step == FormStep::kLeave ? FormStep::kLeave : FormStep::kStay;
}

// Runs turns until an action leaves. Each turn the choice starts from the
// key handed on by the turn before, or #0#0; the highlight stays on the row
// last chosen (row holds it, 0-based). window is read each turn, so a
// dialog may make its window anew in show.
template <typename Dialog>
void RunForm(env::WindowOps& windows, const env::WindowHandle& window, const Form<Dialog>& form, Dialog& dialog,
             std::int16_t& row) {
  pc::KeyText handed = pc::kNoKey;
  for (;;) {
    pc::KeyText key = std::exchange(handed, pc::kNoKey);
    if (form.show) form.show(dialog);
    ShowFormValues(windows, window, form, dialog);
    windows.ChooseLine(window, form.bar.column, form.bar.row, form.bar.width, FormRowCount(form), 1, 1, row, key);
    if (form.chosen) form.chosen(dialog);
    const FormStep step = DispatchFormKey(form, dialog, row, key, &windows, window);
    if (form.turnEnd) form.turnEnd(dialog);
    if (step == FormStep::kLeave) return;
    if (step == FormStep::kHandOn) handed = key;
  }
}

// A whole dialog: its window made from its table row into window (which
// must stay where it is while the window lives), its labels written, its
// form run from the first row, and the window closed.
template <typename Dialog>
void RunDialog(const WindowLayout& layout, const Form<Dialog>& form, Dialog& dialog, env::WindowHandle& window) {
  MakeWindow(window, layout);
  Windows().OpenWindow(window);
  WriteFormLabels(Windows(), window, form, dialog);
  std::int16_t row = 0;
  RunForm(Windows(), window, form, dialog, row);
  Windows().CloseWindow(window);
}

}  // namespace common
