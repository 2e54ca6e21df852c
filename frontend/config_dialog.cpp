/*
 * Edits a working copy of the fax settings in a form and writes it to disk on request.
 * RunConfigDialog fills a ConfigDialog and passes it with the constant form tables to the shared
 * form code, which calls back into the row actions and command keys here. Those actions change
 * only the copy, and Show draws the values from it. Once the dialog has ended, the monitor is
 * asked to reload, whether or not anything was saved.
 */
#include "frontend/config_dialog.h"

#include <string>

#include "common/environment.h"
#include "common/form.h"
#include "common/numbers.h"
#include "common/text.h"
#include "common/windows.h"
#include "frontend/config_store.h"

namespace frontend {

namespace {

// The labels are 21 characters wide, so the values start in the column after them.
constexpr env::Column kValueColumn = 22;
// Ten seconds make the code "0" and five commas, six characters, which just fills outsideLineCode.
constexpr std::uint8_t kLongestPause = 10;

enum Row : std::int16_t { kSenderRow = 1, kDialingRow, kOutsideLineRow, kPauseRow, kNationalRow };

// "0" and one comma for each two seconds of the access-code pause.
std::string OutsideLineCode(std::uint8_t pause) { return "0" + std::string(pause / 2, ','); }

// The queue directory, identification and device name are written here with their labels, as no
// row action changes them.
void WriteLabels(env::WindowHandle w, const ConfigRecord& config) {
  env::WindowOps& windows = common::Windows();
  windows.WriteAt(w, 1, 1, "Sender Name        : ");
  windows.WriteAt(w, 1, 2, "Dialing            : ");
  windows.WriteAt(w, 1, 3, "Outside line code  : ");
  windows.WriteAt(w, 1, 4, "Accesscode pause   : ");
  windows.WriteAt(w, 1, 5, "National code      : ");
  windows.WriteAt(w, 1, 6, "FaxQueue Directory : " + config.queueDirectory.Str());
  windows.WriteAt(w, 1, 7, "Fax Identification : " + config.faxIdentification.Str());
  windows.WriteAt(w, 1, 8, "Fax Device Name    : " + config.faxDeviceName.Str());
  windows.WriteAt(w, 1, 11, "<ESC>-Quit  <F2>-Save ");
}

void ShowValues(env::WindowHandle w, const ConfigRecord& config) {
  env::WindowOps& windows = common::Windows();
  windows.WriteAt(w, kValueColumn, kSenderRow, common::PadText(config.senderName.View(), 50, 0, ' '));
  // Both words have four letters, so each fully covers the other; a mode other than "T" shows as
  // pulse.
  windows.WriteAt(w, kValueColumn, kDialingRow, config.dialingMode.View() == "T" ? "Tone" : "Puls");
  windows.WriteAt(w, kValueColumn, kOutsideLineRow,
                  config.outsideLineCode.Empty() ? std::string(" ") : config.outsideLineCode.Str().substr(0, 1));
  // The last blank wipes the leftover "s" when "10 Seconds" shrinks to "0 Seconds".
  windows.WriteAt(w, kValueColumn, kPauseRow, common::IntText(config.accessCodePause, 0) + " Seconds ");
  windows.WriteAt(w, kValueColumn, kNationalRow, common::PadText(config.nationalCode.View(), 5, 0, ' '));
}

struct ConfigDialog {
  ConfigRecord config;
  std::string_view faxDir;
  env::WindowHandle window = nullptr;
};

using common::FormStep;

FormStep EditSender(ConfigDialog& dialog, pc::KeyText& key) {
  common::EditFormText(dialog.window, kValueColumn, kSenderRow, 57, dialog.config.senderName, key);
  return FormStep::kStay;
}

FormStep SwitchDialing(ConfigDialog& dialog, pc::KeyText& key) {
  auto& mode = dialog.config.dialingMode;
  if (key == pc::kSpace) mode = std::string_view(mode.View() == "T" ? "P" : "T");
  return FormStep::kStay;
}

FormStep SwitchOutsideLine(ConfigDialog& dialog, pc::KeyText& key) {
  auto& config = dialog.config;
  if (key == pc::kSpace) {
    // The commas come from the pause set at this moment: 6 seconds gives "0,,,".
    config.outsideLineCode = config.outsideLineCode.Empty() ? OutsideLineCode(config.accessCodePause) : std::string();
  }
  return FormStep::kStay;
}

// Whatever the key, a code that is on follows the pause.
FormStep NextPause(ConfigDialog& dialog, pc::KeyText& key) {
  auto& config = dialog.config;
  // Space steps by two and wraps: 8 becomes 10, then 10 becomes 0.
  if (key == pc::kSpace) config.accessCodePause = config.accessCodePause >= kLongestPause ? 0 : config.accessCodePause + 2;
  if (!config.outsideLineCode.Empty()) config.outsideLineCode = OutsideLineCode(config.accessCodePause);
  return FormStep::kStay;
}

FormStep EditNational(ConfigDialog& dialog, pc::KeyText& key) {
  common::EditFormText(dialog.window, kValueColumn, kNationalRow, 5, dialog.config.nationalCode, key);
  return FormStep::kStay;
}

FormStep AskBack(ConfigDialog&, pc::KeyText&) {
  return common::Windows().AskYesNo("Back to fax menu? ") ? FormStep::kLeave : FormStep::kStay;
}

// The dialog stays open after either answer, so editing can go on after a save.
FormStep AskSave(ConfigDialog& dialog, pc::KeyText&) {
  if (common::Windows().AskYesNo("Save Fax initialization ? ")) WriteConfigFile(dialog.faxDir, dialog.config);
  return FormStep::kStay;
}

void Labels(ConfigDialog& dialog) { WriteLabels(dialog.window, dialog.config); }
void Show(ConfigDialog& dialog) { ShowValues(dialog.window, dialog.config); }

using ConfigForm = common::Form<ConfigDialog>;

// The order has to match the Row values, from kSenderRow to kNationalRow.
constexpr ConfigForm::Action kRowActions[] = {EditSender, SwitchDialing, SwitchOutsideLine, NextPause, EditNational};
constexpr ConfigForm::CommandKey kCommandKeys[] = {{0, AskBack}, {pc::scan::F2, AskSave}};

// Only the first five rows can be chosen; the bar covers their labels.
constexpr ConfigForm kConfigForm{
    .rows = {.column = 1, .row = 1, .width = 19, .count = 5},
    .rowActions = kRowActions,
    .commandKeys = kCommandKeys,
    .labels = Labels,
    .show = Show,
};

void ReloadMonitorSettings() {
  env::EnvServiceTable& environment = common::Env();
  // Without a registered entry there is nothing to call, and the dialog simply ends.
  if (!environment.EntryPresent("INITFAX")) return;
  env::EntryProc initFax;
  environment.GetEntry("INITFAX", initFax);
  if (initFax) initFax({});
}

}  // namespace

void RunConfigDialog(const PravenData& p) {
  // Without a readable file the dialog starts from the settings in use.
  ConfigDialog dialog{p.config, p.FaxDir.View()};
  // A failed read leaves the record untouched, so the result needs no check.
  ReadConfigFile(dialog.faxDir, dialog.config);
  common::RunDialog(common::kConfigurationWindow, kConfigForm, dialog, dialog.window);
  ReloadMonitorSettings();
}

}  // namespace frontend
