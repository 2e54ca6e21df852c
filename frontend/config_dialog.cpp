#include "frontend/config_dialog.h"

#include <string>

#include "common/environment.h"
#include "common/numbers.h"
#include "common/text.h"
#include "common/windows.h"
#include "frontend/config_store.h"

namespace frontend {

namespace {

constexpr std::uint16_t kValueColumn = 22;
constexpr std::uint8_t kLongestPause = 10;

enum Row : std::int16_t { kSenderRow = 1, kDialingRow, kOutsideLineRow, kPauseRow, kNationalRow };

// "0" and one comma for each two seconds of the access-code pause.
std::string OutsideLineCode(std::uint8_t pause) { return "0" + std::string(pause / 2, ','); }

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
  windows.WriteAt(w, kValueColumn, kDialingRow, config.dialingMode.View() == "T" ? "Tone" : "Puls");
  windows.WriteAt(w, kValueColumn, kOutsideLineRow,
                  config.outsideLineCode.Empty() ? std::string(" ") : config.outsideLineCode.Str().substr(0, 1));
  windows.WriteAt(w, kValueColumn, kPauseRow, common::IntText(config.accessCodePause, 0) + " Seconds ");
  windows.WriteAt(w, kValueColumn, kNationalRow, common::PadText(config.nationalCode.View(), 5, 0, ' '));
}

// What a key other than Esc, F2 or an extended key does on the chosen row.
void ChangeRow(env::WindowHandle w, std::int16_t row, pc::KeyText& key, ConfigRecord& config) {
  env::WindowOps& windows = common::Windows();
  const bool space = key == pc::kSpace;
  switch (row) {
    case kSenderRow:
      config.senderName = common::TrimUpper(windows.EditField(w, kValueColumn, 1, 57, config.senderName, "_", key));
      break;
    case kDialingRow:
      if (space) config.dialingMode = std::string_view(config.dialingMode.View() == "T" ? "P" : "T");
      break;
    case kOutsideLineRow:
      if (space) config.outsideLineCode = config.outsideLineCode.Empty() ? OutsideLineCode(config.accessCodePause) : std::string();
      break;
    case kPauseRow:
      if (space) config.accessCodePause = config.accessCodePause >= kLongestPause ? 0 : config.accessCodePause + 2;
      if (!config.outsideLineCode.Empty()) config.outsideLineCode = OutsideLineCode(config.accessCodePause);
      break;
    case kNationalRow:
      config.nationalCode = common::TrimUpper(windows.EditField(w, kValueColumn, 5, 5, config.nationalCode, "_", key));
      break;
    default:
      break;
  }
}

// Runs the dialog's keys until the user leaves it.
void EditConfig(env::WindowHandle w, std::string_view faxDir, ConfigRecord& config) {
  env::WindowOps& windows = common::Windows();
  std::int16_t index = 0;  // ChooseLine counts from 0; the rows from 1
  for (;;) {
    pc::KeyText key = pc::kNoKey;
    ShowValues(w, config);
    windows.ChooseLine(w, 1, 1, 19, 5, 1, 1, index, key);
    if (key == pc::kEsc) {
      if (windows.AskYesNo("Back to fax menu? ")) return;
    } else if (key == pc::ExtendedKey(pc::scan::F2)) {
      if (windows.AskYesNo("Save Fax initialization ? ")) WriteConfigFile(faxDir, config);
    } else if (key.At(1) != pc::kExtended) {
      ChangeRow(w, static_cast<std::int16_t>(index + 1), key, config);
    }
  }
}

void ReloadMonitorSettings() {
  env::EnvServiceTable& environment = common::Env();
  if (!environment.EntryPresent("INITFAX")) return;
  env::EntryProc initFax;
  environment.GetEntry("INITFAX", initFax);
  if (initFax) initFax({});
}

}  // namespace

void RunConfigDialog(const PravenData& p) {
  // Without a readable file the dialog starts from the settings in use.
  ConfigRecord config = p.config;
  ReadConfigFile(p.FaxDir.View(), config);

  env::WindowHandle w = nullptr;
  common::MakeWindow(w, 48, 0, 255, 12, 5, 5, 75, 17, "Fax Configuration");
  common::Windows().OpenWindow(w);
  WriteLabels(w, config);
  EditConfig(w, p.FaxDir.View(), config);
  common::Windows().CloseWindow(w);
  ReloadMonitorSettings();
}

}  // namespace frontend
