/*
 * Boots a simulated PC and runs programs on it. Claim maps the drives, fills the master
 * environment and makes the CAS driver. Boot then builds the environment on a front end, and
 * installs DOS, the BIOS, expanded memory and that driver on the machine. RunPrograms takes
 * command lines through Run, which looks each name up among the programs registered by the
 * constructor. Claim has to come before Boot, and whatever writes to the console or reads the
 * screen needs Boot first, since environment_ is null until then.
 */
#include "apps/rixo/workstation.h"

#include "apps/rixo/code_text.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "apps/rixo/monitor_settings_check.h"
#include "apps/rixo/send_pages.h"
#include "frontend/praven.h"
#include "monitor/installation.h"
#include "monitor/monitor_settings.h"
#include "platform/bios/bios.h"
#include "platform/cas/inbox/inbox_files.h"
#include "platform/cas/lines/line_factory.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"
#include "platform/rtl/rtl.h"
#include "platform/text/cp437.h"
#include "queue/cas_error_text.h"
#include "platform/text/upper_case.h"

namespace rixo {

namespace {

const std::vector<std::pair<std::string, std::string>> kDefaultEnvironment{
    {"COMSPEC", "C:\\COMMAND.COM"}, {"PATH", "C:\\"}, {"RIXO", "C:\\RIXO"}};

struct ProgramEntry {
  const char* name;
  pc::ProgramMain main;
};

// The constructor and ProgramNames both read this table, so a program added here is registered and
// listed together. Names are in upper case because Run looks them up that way.
std::vector<ProgramEntry> ProgramTable() {
  return {
      {"PRAVEN", frontend::PravenMain},
      {"TIVORA", monitor::TivoraMain},
  };
}

// "NAME ARGS" -> the upper-case name and the arguments after its blanks.
std::pair<std::string, std::string> SplitCommand(const std::string& commandLine) {
  // The min calls turn npos into the line's length, so substr never starts past the end and a
  // blank line gives two empty strings. For " tivora  /x" start is 1, end 7 and args 9, giving
  // "TIVORA" and "/x".
  const std::size_t start = std::min(commandLine.find_first_not_of(' '), commandLine.size());
  const std::size_t end = std::min(commandLine.find(' ', start), commandLine.size());
  const std::size_t args = std::min(commandLine.find_first_not_of(' ', end), commandLine.size());
  return {text::UpperCase(commandLine.substr(start, end - start)), commandLine.substr(args)};
}

}  // namespace

std::vector<std::string> ProgramNames() {
  std::vector<std::string> names;
  for (const ProgramEntry& entry : ProgramTable()) names.emplace_back(entry.name);
  return names;
}

// Keeps only a pointer: the caller owns the front end, which must live on through Boot. Boot
// without an argument needs this constructor, as the other one leaves the pointer null.
Workstation::Workstation(HostOptions options, screen::FrontEnd& frontEnd, BootSettings settings)
    : Workstation(std::move(options), std::move(settings)) {
  frontEnd_ = &frontEnd;
}

Workstation::Workstation(HostOptions options, BootSettings settings)
    : options_(std::move(options)), settings_(std::move(settings)) {
  // The host option overrides whatever the boot settings said about expanded memory.
  settings_.environment.expandedMemory = options_.ems;
  machine_.SetHeapBudget(settings_.heapBudget);
  if (settings_.fixedClock) machine_.Clock().SetFixed(*settings_.fixedClock);
  for (const ProgramEntry& entry : ProgramTable()) machine_.AddProgram(entry.name, entry.main);
}

// Shuts both down while environment_ and machine_ still exist, which the driver's hooks and the
// mail's clock reach through this object.
Workstation::~Workstation() {
  if (cas_) cas_->Uninstall();
  if (mail_) mail_->Stop();
}

std::string Workstation::MapDrives() {
  if (!options_.drives.count('C')) {
    // The error is dropped here; the loop below reports a folder that Map refuses.
    std::error_code ec;
    std::filesystem::create_directories(settings_.defaultDriveC, ec);
    options_.drives['C'] = settings_.defaultDriveC.string();
  }
  for (const auto& [letter, folder] : options_.drives) {
    if (!drives_.Map(letter, folder)) return "drive " + std::string(1, letter) + ": folder not found: " + folder;
  }
  return "";
}

void Workstation::SetUpEnvironmentVariables() {
  std::vector<std::pair<std::string, std::string>> vars = kDefaultEnvironment;
  // An option replaces the default of exactly the same name, and an empty value removes it. With
  // RIXO set to nothing, EnvironmentHome returns "" and no home folder is made.
  for (const auto& [name, value] : options_.environment) {
    std::erase_if(vars, [&name = name](const auto& v) { return v.first == name; });
    if (!value.empty()) vars.emplace_back(name, value);
  }
  auto& block = machine_.MasterEnvironment();
  block.clear();
  for (const auto& [name, value] : vars) block.push_back(name + "=" + value);
}

// The RIXO variable of the DOS environment, upper case.
std::string Workstation::EnvironmentHome() {
  std::string home;
  for (const std::string& entry : machine_.MasterEnvironment())
    if (entry.rfind("RIXO=", 0) == 0) home = text::UpperCase(entry.substr(5));
  return home;
}

// Installing the environment makes its home folder; a drive C: that lacks
// it gets it at boot.
void Workstation::CreateEnvironmentHome() {
  const std::string home = EnvironmentHome();
  // The home is already in upper case, so "c:\rixo" passes too. A home on another drive is left
  // alone, and the root of C: is dropped by IsRoot below.
  if (home.size() < 3 || home.compare(0, 3, "C:\\") != 0) return;
  // Through DOS's names, so that a home already there in another case is found.
  const dos::ParsedPath parsed = dos::ParseDosPath(nullptr, home);
  if (parsed.error != dos::kNoError || parsed.path.IsRoot()) return;
  // Has to be asked before MakeDirectories, after which the folder would exist in either case.
  const bool fresh = !dos::ResolveDosPath(drives_, parsed.path).Exists();
  const dos::HostEntry folder = dos::MakeDirectories(drives_, parsed.path);
  if (fresh && folder.Exists() && folder.isDirectory)
    WriteDefaultMonitorSettings(folder.host / "FAX", parsed.path.Text() + "\\FAX\\");
}

// A new environment home gets the monitor's settings with the FAX folder as
// the page-file directory, so that a document handed over finds the pages
// kept next to its page list. An existing home is left as its user has it.
void Workstation::WriteDefaultMonitorSettings(const std::filesystem::path& faxFolder, const std::string& faxDos) {
  std::error_code ec;
  std::filesystem::create_directories(faxFolder, ec);
  if (ec || std::filesystem::exists(faxFolder / "DORIN.INI", ec)) return;
  monitor::MonitorSettings settings{};
  settings.pageDirectory = faxDos;
  std::ofstream out(faxFolder / "DORIN.INI", std::ios::binary);
  // The file is the struct's memory image, so the layout of MonitorSettings is the file format and
  // the struct must stay trivially copyable. Binary mode keeps newline bytes untranslated.
  out.write(reinterpret_cast<const char*>(&settings), sizeof settings);
}

void Workstation::MakeCas() {
  cas::InstallOptions options;
  options.engine = settings_.engine;
  options.access = settings_.queueAccess;
  options.makeLine = cas::MakeLine;
  options.hooks.codeTexts = [](cas::Code code) { return CodeText(code); };
  options.hooks.notice = [this](const std::string& line) { environment_->Console().Write(line + "\r\n"); };
  // cas_ is still null while MakeCasDriver runs, hence the test. Only the send that just ended is
  // passed as finished, next to the full event list.
  options.hooks.sendDone = [this](const cas::Event& e) {
    if (cas_ && !cas_->Settings().keepSendPages) ReleaseSendPages({e}, cas_->Events(), options_.drives['C']);
  };
  options.inbox = cas::MakeInboxFiles();
  options.inboxFolder = settings_.inboxFolder;
  cas::Installation installation = cas::MakeCasDriver(machine_, drives_, options);
  cas_ = std::move(installation.driver);
  // Kept until InstallCas, because there is no console to write on before Boot.
  casMessage_ = std::move(installation.message);
  queueHolder_ = installation.queueHolder;
  if (settings_.mail && cas_ && cas_->Ready() && queueHolder_ == 0) MakeMail();
}

void Workstation::MakeMail() {
  const cas::DriverSettings& s = cas_->Settings();
  cas::MailSetup setup;
  setup.folder = cas_->JournalPath().parent_path() / cas::kMailFolderName;
  setup.journal = cas_->JournalPath();
  setup.sendmail = s.sendmail;
  setup.from = s.mailFrom;
  setup.retryMinutes = s.mailRetryMinutes;
  // Mail takes its time from the machine, so a fixed clock holds for mail as well.
  setup.now = [this] { return machine_.Clock().EpochSeconds(); };
  mail_ = std::make_unique<cas::MailService>(std::move(setup));
  if (!s.mailReceivedTo.empty())
    cas_->KeepReceivedFaxes(mail_->Mailing(cas::MakeInboxFiles(), s.mailReceivedTo), settings_.inboxFolder);
}

void Workstation::InstallCas() {
  if (cas_) cas_->Install();
  // Sends that ended while no workstation ran to let their pages go.
  if (cas_ && !cas_->Settings().keepSendPages) {
    // Here the whole list serves as both arguments, unlike in the sendDone hook, so that earlier
    // sends are covered too.
    const std::vector<cas::Event> events = cas_->Events();
    ReleaseSendPages(events, events, options_.drives['C']);
  }
  if (mail_) mail_->Start();
  if (!casMessage_.empty()) environment_->Console().Write(casMessage_ + "\r\n");
}

std::string Workstation::Claim() {
  if (std::string error = MapDrives(); !error.empty()) return error;
  SetUpEnvironmentVariables();
  if (!options_.noCas) MakeCas();
  // A positive holder is a process id, a negative one means the id is unknown. With noCas it stays
  // 0, so no queue is claimed and none can refuse the start.
  if (queueHolder_ != 0) {
    const std::string who = queueHolder_ > 0 ? "process " + std::to_string(queueHolder_) : "another process";
    return "a workstation (" + who + ") runs on drive C: " + options_.drives['C'] + "; this one does not start";
  }
  return "";
}

std::string Workstation::Boot() {
  if (std::string error = Claim(); !error.empty()) return error;
  Boot(*frontEnd_);
  return "";
}

void Workstation::Boot(screen::FrontEnd& frontEnd) {
  // Made even with noEnvironment, which skips only its Install: DOS takes its console from this
  // object and the BIOS its devices.
  environment_ = std::make_unique<env::Environment>(frontEnd, settings_.environment);
  CreateEnvironmentHome();
  if (!options_.noEnvironment) environment_->Install(machine_);
  dos::InstallDos(machine_, drives_, environment_->Console());
  bios::InstallBios(machine_, environment_->BiosDevices());
  if (options_.ems) {
    ems_ = std::make_unique<ems::EmsDriver>();
    ems_->Install(machine_);
  }
  if (!options_.noCas) InstallCas();
  CheckMonitorFiles();
}

// TIVORA reads its settings without a word, whatever they hold: the boot
// says what would make it refuse every hand-over.
void Workstation::CheckMonitorFiles() {
  if (options_.noEnvironment) return;
  // An empty run list counts, since RunPrograms then starts TIVORA by default.
  bool monitorRuns = options_.runs.empty();
  for (const std::string& run : options_.runs) monitorRuns = monitorRuns || SplitCommand(run).first == "TIVORA";
  if (!monitorRuns) return;
  if (const std::string line = CheckMonitorSettings(drives_, EnvironmentHome()); !line.empty())
    environment_->Console().Write(line + "\r\n");
}

pc::RunResult Workstation::Run(const std::string& commandLine) {
  const auto [name, rest] = SplitCommand(commandLine);
  if (!machine_.HasProgram(name)) {
    environment_->Console().Write("Bad command or file name: " + name + "\r\n");
    // The result is not resident, so RunPrograms takes 1 as its exit code and goes on with the
    // next program.
    return {1, false};
  }
  return machine_.Run(name, rest);
}

int Workstation::RunPrograms() {
  const std::vector<std::string> runs = options_.runs.empty() ? std::vector<std::string>{"TIVORA", "PRAVEN"} : options_.runs;
  int code = 0;
  for (const std::string& run : runs) {
    const pc::RunResult result = Run(run);
    // Later programs overwrite earlier codes: exits of 1 and then 0 return 0. If all stay resident
    // the result is 0.
    if (!result.resident) code = result.exitCode;
  }
  environment_->Present();
  return code;
}

void Workstation::ShowBootMessages() {
  if (DosScreenText().empty()) return;
  environment_->Console().Write("\r\nPress any key to start the workstation.");
  pc::KeyText key;
  environment_->Keyboard().ReadKeyText(key);
  environment_->Console().Write("\r\n");
}

bool Workstation::ConfirmInterrupt() {
  bool pending = false;
  if (cas_)
    for (const cas::Event& e : cas_->Events()) pending = pending || e.queue == cas::QueueId::kTask;
  if (!pending) return true;
  env::WindowOps& windows = environment_->Windows();
  // Read once into a copy, so that the switch back after the question matches the switch made
  // before it.
  const bool dosShown = *windows.DosScreenFlag();
  if (dosShown) windows.EnterWindowScreen();
  const bool quit = windows.AskYesNo("Quit the workstation? (Y/N)");
  if (dosShown) windows.LeaveWindowScreen();
  return quit;
}

// Blank rows below the last text are dropped while those between texts stay, so a blank screen
// gives "", which ShowBootMessages relies on to skip its prompt.
std::string Workstation::DosScreenText() const {
  const screen::CellScreen& shown = environment_->Screen();
  std::vector<std::string> lines;
  for (int row = 0; row < shown.Rows(); ++row) {
    std::string line = shown.RowText(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased. For "AB  " it gives 1, and the erase starts at 2.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(text::Cp437ToUtf8(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace rixo
