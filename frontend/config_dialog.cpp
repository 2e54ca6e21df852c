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

// Ten seconds make the code "0" and five commas, six characters, which just fills outsideLineCode.
constexpr std::uint8_t kLongestPause = 10;

// "0" and one comma for each two seconds of the access-code pause.
std::string OutsideLineCode(std::uint8_t pause) { return "0" + std::string(pause / 2, ','); }

struct ConfigDialog {
  ConfigRecord config;
  std::string_view faxDir;
  env::WindowHandle window = nullptr;
};

using common::FormPlace;
using common::FormStep;
using common::FormText;

// Shown once, below the rows that can be chosen.
void WriteDriverSettings(ConfigDialog& dialog) {
  env::WindowOps& windows = common::Windows();
  const ConfigRecord& config = dialog.config;
  windows.WriteAt(dialog.window, 1, 6, "FaxQueue Directory : " + config.queueDirectory.Str());
  windows.WriteAt(dialog.window, 1, 7, "Fax Identification : " + config.faxIdentification.Str());
  windows.WriteAt(dialog.window, 1, 8, "Fax Device Name    : " + config.faxDeviceName.Str());
}

FormText SenderName(ConfigDialog& dialog) { return dialog.config.senderName; }
FormText NationalCode(ConfigDialog& dialog) { return dialog.config.nationalCode; }

std::string DialingShown(ConfigDialog& dialog) { return dialog.config.dialingMode.View() == "T" ? "Tone" : "Puls"; }

std::string OutsideLineShown(ConfigDialog& dialog) {
  const auto& code = dialog.config.outsideLineCode;
  return code.Empty() ? std::string(" ") : code.Str().substr(0, 1);
}

std::string PauseShown(ConfigDialog& dialog) { return common::IntText(dialog.config.accessCodePause, 0) + " Seconds "; }

FormStep SwitchDialing(ConfigDialog& dialog, const FormPlace&, pc::KeyText& key) {
  auto& mode = dialog.config.dialingMode;
  if (key == pc::kSpace) mode = std::string_view(mode.View() == "T" ? "P" : "T");
  return FormStep::kStay;
}

FormStep SwitchOutsideLine(ConfigDialog& dialog, const FormPlace&, pc::KeyText& key) {
  auto& config = dialog.config;
  if (key == pc::kSpace) {
    config.outsideLineCode = config.outsideLineCode.Empty() ? OutsideLineCode(config.accessCodePause) : std::string();
  }
  return FormStep::kStay;
}

// Whatever the key, a code that is on follows the pause.
FormStep NextPause(ConfigDialog& dialog, const FormPlace&, pc::KeyText& key) {
  auto& config = dialog.config;
  if (key == pc::kSpace) config.accessCodePause = config.accessCodePause >= kLongestPause ? 0 : config.accessCodePause + 2;
  if (!config.outsideLineCode.Empty()) config.outsideLineCode = OutsideLineCode(config.accessCodePause);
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

using ConfigForm = common::Form<ConfigDialog>;
using ConfigRow = common::FormRow<ConfigDialog>;

// The rows that can be chosen; the bar covers their labels.
constexpr ConfigRow kRows[] = {
    {.label = "Sender Name        : ", .field = SenderName, .width = 57, .shownWidth = 50},
    {.label = "Dialing            : ", .shown = DialingShown, .action = SwitchDialing},
    {.label = "Outside line code  : ", .shown = OutsideLineShown, .action = SwitchOutsideLine},
    {.label = "Accesscode pause   : ", .shown = PauseShown, .action = NextPause},
    {.label = "National code      : ", .field = NationalCode, .width = 5, .shownWidth = 5},
};
constexpr ConfigForm::CommandKey kCommandKeys[] = {{0, AskBack}, {pc::scan::F2, AskSave}};

constexpr ConfigForm kConfigForm{
    .bar = {.column = 1, .row = 1, .width = 19},
    .valueColumn = 22,
    .rows = kRows,
    .footer = "<ESC>-Quit  <F2>-Save ",
    .commandKeys = kCommandKeys,
    .labels = WriteDriverSettings,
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
