#include "monitor/installation.h"

#include <array>
#include <cstddef>

#include "common/environment.h"
#include "common/windows.h"
#include "monitor/monitor_data.h"
#include "monitor/status_poll.h"
#include "monitor/submit_document.h"
#include "platform/pc/machine.h"
#include "platform/rtl/rtl.h"
#include "queue/cas_call.h"

namespace monitor {

namespace {

constexpr std::size_t kParagraph = 16;

// The vectors a program's runtime takes over (divide error, NMI, Ctrl-Break,
// Ctrl-C, critical error, the floating-point emulator's, IRQ 13), as they
// were when the program started: a resident monitor leaves none of its own
// handlers behind on them.
class StartVectors {
 public:
  StartVectors() {
    for (std::size_t i = 0; i < kNumbers.size(); ++i) saved_[i] = rtl::GetIntVec(kNumbers[i]);
  }
  void Restore() const {
    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
      if (rtl::GetIntVec(kNumbers[i]) != saved_[i]) rtl::SetIntVec(kNumbers[i], saved_[i]);
    }
  }

 private:
  static constexpr std::array<std::uint8_t, 18> kNumbers{0x00, 0x02, 0x1B, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
  std::array<pc::FarPtr, kNumbers.size()> saved_{};
};

// Holds task switching off for a scope, released on every way out.
class SwitchLock {
 public:
  SwitchLock() { common::Env().LockSwitching(); }
  ~SwitchLock() { common::Env().UnlockSwitching(); }
  SwitchLock(const SwitchLock&) = delete;
  SwitchLock& operator=(const SwitchLock&) = delete;
};

[[noreturn]] void Refuse(std::string_view message) {
  rtl::WriteLn(std::string(message) + '\a');
  rtl::Halt(0);
}

// A text whose characters a short file does not hold whole keeps the ones
// it holds: no zero byte of the unread part becomes one of its characters.
template <std::size_t N>
void CutToRead(pc::CountedString<N>& text, std::size_t offset, std::size_t read) {
  const std::size_t held = read > offset + 1 ? read - offset - 1 : 0;
  if (text.Size() > held) text.length = static_cast<std::uint8_t>(held);
}

void CutTextsToRead(MonitorSettings& s, std::size_t read) {
  if (read >= sizeof s) return;
  CutToRead(s.destinationName, offsetof(MonitorSettings, destinationName), read);
  CutToRead(s.unused256, offsetof(MonitorSettings, unused256), read);
  CutToRead(s.accompanyingFile, offsetof(MonitorSettings, accompanyingFile), read);
  CutToRead(s.senderName, offsetof(MonitorSettings, senderName), read);
  CutToRead(s.unused1024, offsetof(MonitorSettings, unused1024), read);
  CutToRead(s.pageDirectory, offsetof(MonitorSettings, pageDirectory), read);
  CutToRead(s.stripPrefix, offsetof(MonitorSettings, stripPrefix), read);
  CutToRead(s.dialPrefix, offsetof(MonitorSettings, dialPrefix), read);
}

void ReadSettingsFile(const std::string& path, MonitorSettings& settings) {
  rtl::IOResult();
  const std::uint8_t mode = rtl::FileMode();
  rtl::SetFileMode(0);
  rtl::File file(path, 1);
  file.Reset();
  rtl::SetFileMode(mode);
  if (rtl::IOResult() != 0) return;
  // Byte by byte, so a short file gives what it holds and zeros after it.
  std::size_t done = 0;
  file.BlockRead(&settings, sizeof settings, done);
  file.Close();
  rtl::IOResult();
  CutTextsToRead(settings, done);
}

void OpenStatusWindow(MonitorData& self) {
  common::MakeWindow(self.StatusWindow, common::kStatusWindow);
  if (self.StatusWindow) common::Windows().OpenWindow(self.StatusWindow);
}

void HookPoll(pc::ProgramContext& monitor) {
  env::KeyboardOps& keyboard = common::Keyboard();
  keyboard.GetBackgroundProc(Monitor().previousBackground);
  keyboard.SetBackgroundProc([&monitor] { PollStatus(monitor); });
}

void RegisterEntries(pc::ProgramContext& monitor) {
  env::EnvServiceTable& services = common::Env();
  services.RegisterEntry(kMonitorEntry, [&monitor](const env::EntryArgs& args) { HandOverEntry(monitor, args); });
  services.RegisterEntry(kReloadEntry, [&monitor](const env::EntryArgs&) { LoadSettings(monitor); });
}

[[noreturn]] void StayResident() {
  const std::size_t usedEnd = (rtl::HeapUsedEnd() + kParagraph - 1) / kParagraph * kParagraph;
  rtl::SetHeapEnd(usedEnd + kResidentHeapReserve);
  rtl::Keep(0);
}

}  // namespace

void LoadSettings(pc::ProgramContext& monitor) {
  pc::ProgramScope scope(monitor);
  MonitorSettings& settings = Monitor().settings;
  settings = MonitorSettings{};
  ReadSettingsFile(rtl::GetEnv("RIXO") + std::string(kSettingsFile), settings);
  settings.destinationName = kDefaultDestination;
}

void HandOverEntry(pc::ProgramContext& monitor, const env::EntryArgs& args) {
  pc::ProgramScope scope(monitor);
  const SwitchLock lock;
  SubmitDocument(args.size() > 0 ? args[0].View() : std::string_view(),
                 args.size() > 1 ? args[1].View() : std::string_view());
}

void TivoraMain() {
  const StartVectors vectors;
  common::StartCommonLibrary();
  // The monitor's own data context: the poll and the entries, which run in
  // other programs' flow, keep it and switch to it.
  pc::ProgramContext& self = pc::CurrentProgram();
  MonitorData& data = Monitor();

  common::Windows().LeaveWindowScreen();
  rtl::WriteLn();
  rtl::WriteLn();
  if (!queue::CasInstalled() && rtl::ParamCount() != 1) Refuse("No CAS-Compativle Fax-driver installed!");
  if (common::Env().EntryPresent(kMonitorEntry)) Refuse("Tivora driver allready installed!");

  LoadSettings(self);
  OpenStatusWindow(data);
  HookPoll(self);
  rtl::WriteLn("Tivora installed!");
  RegisterEntries(self);
  vectors.Restore();
  StayResident();
}

}  // namespace monitor
