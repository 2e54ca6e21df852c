#include "frontend/scan_dialog.h"

#include <cstdio>
#include <iterator>
#include <span>

#include "common/environment.h"
#include "common/files.h"
#include "common/form.h"
#include "common/numbers.h"
#include "common/text.h"
#include "common/windows.h"
#include "frontend/config_store.h"
#include "picker/file_picker.h"
#include "platform/bios/bios_calls.h"
#include "queue/cas_call.h"
#include "queue/cas_error_text.h"
#include "common/message_log.h"
#include "queue/submission.h"

namespace frontend {

// --- Settings

namespace {

constexpr std::string_view kContrastWords[] = {"Normal", "Hight "};
constexpr std::string_view kBrightWords[] = {"Normal", "Light ", "Dark  "};
constexpr std::string_view kToneWords[] = {"Lineart ", "Halftone", "Quick   "};
constexpr std::string_view kDensityWords[] = {"Normal", "Fine  "};

std::span<const std::string_view> Words(ScanSetting setting) {
  switch (setting) {
    case kContrast: return kContrastWords;
    case kBright: return kBrightWords;
    case kTone: return kToneWords;
    case kDensity: return kDensityWords;
  }
  return {};
}

// The settings text's letter of a setting sits after its "\X=".
char LetterAt(std::string_view text, std::size_t position) {
  return position <= text.size() ? text[position - 1] : '\0';
}

}  // namespace

std::string_view ScanWord(ScanSetting setting, std::uint8_t index) {
  const auto words = Words(setting);
  return index < words.size() ? words[index] : words[0];
}

ScanChoice DecodeScanChoice(std::string_view text) {
  ScanChoice choice;
  const char contrast = LetterAt(text, 4), bright = LetterAt(text, 8), tone = LetterAt(text, 12),
             density = LetterAt(text, 16);
  choice.index[kContrast] = contrast == 'N' ? 0 : 1;
  choice.index[kBright] = bright == 'N' ? 0 : bright == 'L' ? 1 : 2;
  choice.index[kTone] = tone == 'L' ? 0 : tone == 'H' ? 1 : 2;
  choice.index[kDensity] = density == 'N' ? 0 : 1;
  return choice;
}

std::string ScanSettingsText(const ScanChoice& choice) {
  std::string text;
  const char* tags[] = {"\\C=", "\\B=", "\\T=", "\\D="};
  for (int s = kContrast; s <= kDensity; ++s) {
    text += tags[s];
    text += ScanWord(static_cast<ScanSetting>(s), choice.index[s])[0];
  }
  return text;
}

void NextScanWord(ScanChoice& choice, ScanSetting setting) {
  auto& index = choice.index[setting];
  index = static_cast<std::uint8_t>(std::size_t{index} + 1 < Words(setting).size() ? index + 1 : 0);
}

// --- The dialog

namespace {

env::WindowOps& Win() { return common::Windows(); }

struct ScanDialog {
  explicit ScanDialog(PravenData& data) : p(data) {}
  PravenData& p;
  ScanChoice choice;
  pc::CountedString<12> scanFileName;
  env::WindowHandle window = nullptr;
};

void SaveScanSettings(const ScanDialog& dialog) {
  if (!Win().AskYesNo("Save scan initiatie ? ")) return;
  auto& config = dialog.p.config;
  config.scanSettings = ScanSettingsText(dialog.choice);
  common::ClearIoError();
  WriteConfigFile(dialog.p.FaxDir.View(), config);
}

void PickScanFile(ScanDialog& dialog, pc::KeyText& key) {
  pc::CountedString<255> directory = dialog.p.DocDir;
  pc::CountedString<255> name = dialog.scanFileName;
  pc::CountedString<255> pattern = "*.PCX";
  picker::PickFile(PickerContextOf(dialog.p), directory, name, pattern, key, "Scan to filename", 1);
  if (name.Empty()) {
    dialog.scanFileName.Assign("");
    return;
  }
  const auto dot = pattern.View().find('.');
  dialog.scanFileName = name.Str() + std::string(dot == std::string_view::npos ? "" : pattern.View().substr(dot));
}

void Log(const ScanDialog& dialog, std::string_view message) { common::AddLogLine(dialog.p.messageLog, message); }

// The newest received event, or 0 when the driver finds none.
std::uint16_t NewestReceived() {
  std::uint16_t handle = 0;
  return queue::CasFindFirst(0, cas::kNewestFirst, cas::QueueId::kReceive, handle) == 0 ? handle : 0;
}

// Waits for a received event newer than previous, letting the background
// work go on; a key asks whether to give up. Gives the new handle, or
// nothing when the user gave up. The key that interrupts the wait only
// brings up the question: left waiting, it would answer it unseen, and Esc
// would then never stop a scan.
bool WaitForPage(const env::BackgroundProc& background, std::uint16_t previous, std::uint16_t& current) {
  bool stop = false;
  do {
    if (background) background();
    current = NewestReceived();
    if (bios::KeyWaiting()) {
      bios::TakeKey();
      stop = Win().AskYesNo("Abort scan?");
    }
  } while (current <= previous && !stop);
  return !stop;
}

void MoveScannedPage(const ScanDialog& dialog, std::uint16_t& current) {
  if (queue::CasFindFirst(0, cas::kNewestFirst, cas::QueueId::kReceive, current) != 0) {
    Log(dialog, "Error Findfirst: " + queue::CasErrorText(queue::LastCasResult()));
    return;
  }
  const std::string name = common::TrimUpper(dialog.scanFileName.View());
  if (queue::CasMoveRfile(current, 1, dialog.p.DocDir.Str() + name) == 0) {
    Log(dialog, "File moved successful !!!");
    return;
  }
  const std::int16_t second = queue::CasMoveRfile(current, 1, name);
  Log(dialog, "Error MoveRfile: " + queue::CasErrorText(second));
}

// A document name in DocDir that no file has: the one asked for, or the
// first free SCANnnnn.PCX.
std::string FreeScanName(std::string_view docDir, std::string_view wanted) {
  const std::string asked = common::TrimUpper(wanted);
  if (!asked.empty() && !common::FileFound(std::string(docDir) + asked)) return asked;
  for (int n = 1; n <= 9999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "SCAN%04d.PCX", n);
    if (!common::FileFound(std::string(docDir) + name)) return name;
  }
  return {};
}

// Yes to "Abort scan?": the driver gives the task up, waiting or on the
// line, so no page turns up later for nobody; a page that came before it
// could is kept in the document directory under a free name.
void GiveUpScan(const ScanDialog& dialog, std::uint16_t task, std::uint16_t previous) {
  Log(dialog, "Scan aborted: " + queue::CasErrorText(queue::CasDeleteFile(task, 0, cas::QueueId::kTask)));
  const std::uint16_t arrived = NewestReceived();
  if (arrived <= previous) return;
  const std::string name = FreeScanName(dialog.p.DocDir.View(), dialog.scanFileName.View());
  if (name.empty()) return;
  const std::string path = dialog.p.DocDir.Str() + name;
  if (queue::CasMoveRfile(arrived, 1, path) == 0) Log(dialog, "Page of the aborted scan kept as " + path);
}

// One scan; false when the user gave up waiting, which leaves the dialog.
bool Scan(const ScanDialog& dialog) {
  auto& config = dialog.p.config;
  config.scanSettings = ScanSettingsText(dialog.choice);
  const std::uint16_t previous = NewestReceived();
  Log(dialog, "Event handle Nr. of previous received " + common::IntText(static_cast<std::int16_t>(previous), 0));
  const std::string queueDirectory = config.queueDirectory.Str();
  // The driver's answer follows in the log even when no task could be
  // made (it is then what the driver last answered); but without a task
  // there is no page to wait for, whatever that answer says.
  const bool submitted = queue::SubmitTask(
      SubmitContextOf(dialog.p), config.taskKind,
      {.fileList = std::string_view(queueDirectory).substr(0, queueDirectory.empty() ? 0 : queueDirectory.size() - 1),
       .dialString = config.scanSettings,
       .senderName = config.senderName,
       .destinationName = dialog.scanFileName,
       .timeText = "",
       .dateText = ""});
  Log(dialog, queue::CasErrorText(queue::LastCasResult()));
  if (!submitted || queue::LastCasResult() <= 0) return true;
  const auto task = static_cast<std::uint16_t>(queue::LastCasResult());
  common::AskKey("Message", "Put document into LUMIS 7 document feeder, Press Enter ", "CR");
  env::WindowHandle busy = nullptr;
  common::MakeWindow(busy, common::kScanMessageWindow);
  Win().OpenWindow(busy);
  Win().WriteAt(busy, 1, 1, " Busy to scan, moment please !!!");
  std::uint16_t current = 0;
  const bool arrived = WaitForPage(dialog.p.SavedBackgroundProc, previous, current);
  Win().CloseWindow(busy);
  if (!arrived) {
    GiveUpScan(dialog, task, previous);
    return false;
  }
  MoveScannedPage(dialog, current);
  Log(dialog, "Event handle nr. of scan file " + common::IntText(static_cast<std::int16_t>(current), 0));
  return true;
}

using common::FormPlace;
using common::FormStep;

template <ScanSetting Setting>
std::string Word(ScanDialog& dialog) {
  return std::string(ScanWord(Setting, dialog.choice.index[Setting]));
}

// Space moves a setting to its next word.
template <ScanSetting Setting>
FormStep NextWord(ScanDialog& dialog, const FormPlace&, pc::KeyText& key) {
  if (key == pc::kSpace) NextScanWord(dialog.choice, Setting);
  return FormStep::kStay;
}

std::string ScanFileNameShown(ScanDialog& dialog) { return dialog.scanFileName.Str(); }

// Giving up the wait for the page leaves the dialog.
FormStep ScanFax(ScanDialog& dialog) { return Scan(dialog) ? FormStep::kStay : FormStep::kLeave; }

FormStep AskBack(ScanDialog&, pc::KeyText&) {
  return Win().AskYesNo(" Back to fax menu? ") ? FormStep::kLeave : FormStep::kStay;
}

FormStep SaveSettings(ScanDialog& dialog, pc::KeyText&) {
  SaveScanSettings(dialog);
  return FormStep::kStay;
}

FormStep Messages(ScanDialog& dialog, pc::KeyText&) {
  common::ShowSystemMessages(dialog.p.messageLog);
  return FormStep::kStay;
}

FormStep PickFileKey(ScanDialog& dialog, pc::KeyText& key) {
  PickScanFile(dialog, key);
  return FormStep::kStay;
}

using ScanForm = common::Form<ScanDialog>;
using ScanRow = common::FormRow<ScanDialog>;

constexpr ScanRow kRows[] = {
    {.label = "Contrast         :", .shown = Word<kContrast>, .action = NextWord<kContrast>},
    {.label = "Bright           :", .shown = Word<kBright>, .action = NextWord<kBright>},
    {.label = "Tone             :", .shown = Word<kTone>, .action = NextWord<kTone>},
    {.label = "Density          :", .shown = Word<kDensity>, .action = NextWord<kDensity>},
    // Chosen with F8 only; padded so that a shorter name leaves nothing of
    // the one before.
    {.label = "Scan to FileName :", .shown = ScanFileNameShown, .shownWidth = 12},
    {.label = "SCAN FAX          ", .command = ScanFax},
};
constexpr ScanForm::CommandKey kCommandKeys[] = {
    {0, AskBack}, {pc::scan::F2, SaveSettings}, {pc::scan::F7, Messages}, {pc::scan::F8, PickFileKey}};

constexpr ScanForm kScanForm{
    .bar = {.column = 1, .row = 1, .width = 17},
    .valueColumn = 20,
    .rows = kRows,
    .footer = "<ESC>-Quit  <F2>-Save  <F8>-Files",
    .commandKeys = kCommandKeys,
};

}  // namespace

void RunScanDialog(PravenData& p) {
  auto& config = p.config;
  common::ClearIoError();
  ReadConfigFile(p.FaxDir.View(), config);
  ScanDialog dialog(p);
  dialog.choice = DecodeScanChoice(config.scanSettings.View());
  config.taskKind = cas::kKindScan;
  common::RunDialog(common::kScanWindow, kScanForm, dialog, dialog.window);
}

}  // namespace frontend
