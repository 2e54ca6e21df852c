#pragma once
// The whole workstation as the host boots it: the PC, its drives, DOS, the
// BIOS, the RIXO environment, expanded memory and the CAS fax driver, and
// the program table. Scenario tests boot the same thing on a headless front
// end.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/rixo/options.h"
#include "platform/cas/driver/cas_driver.h"
#include "platform/cas/mail/mail_service.h"
#include "platform/dos/drive_map.h"
#include "platform/ems/ems.h"
#include "platform/env/environment.h"
#include "platform/pc/machine.h"
#include "platform/screen/front_end.h"

namespace rixo {

struct BootSettings {
  std::filesystem::path defaultDriveC;  // used when the options map no C:
  cas::EngineChoice engine = cas::EngineChoice::kTimed;
  std::size_t heapBudget = 512 * 1024;
  std::optional<pc::DateTime> fixedClock;
  // Where received faxes go when CAS.INI names no inbox folder; none when empty.
  std::filesystem::path inboxFolder;
  // The workstation's mail (received faxes mailed on, answers to faxes sent
  // by mail) on its own thread.
  bool mail = false;
  env::EnvironmentOptions environment;
  // A tool's look at the queue files beside no running workstation.
  cas::QueueAccess queueAccess = cas::QueueAccess::kDriver;
};


// The programs the host can start, by name.
std::vector<std::string> ProgramNames();

class Workstation {
 public:
  // Touches nothing yet: the host claims the queue before it takes the screen.
  Workstation(HostOptions options, BootSettings settings);
  // The front end Boot() uses.
  Workstation(HostOptions options, screen::FrontEnd& frontEnd, BootSettings settings);
  ~Workstation();
  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  // Maps the drives and makes the CAS driver, which takes its queue
  // directory. Empty when all is well, otherwise one line saying what could
  // not be set up (a drive folder, a queue another workstation holds, see
  // QueueHolder). Nothing is written when the queue is another's.
  std::string Claim();
  // The process of the workstation that holds this one's queue, after a
  // refused Claim (-1 when its id is not known); 0 otherwise.
  int QueueHolder() const { return queueHolder_; }
  // After Claim: the environment on frontEnd, DOS, the BIOS, expanded
  // memory, and the driver on INT 2Fh.
  void Boot(screen::FrontEnd& frontEnd);
  // Claim, then Boot on the front end given at construction.
  std::string Boot();

  // Runs the programs of --run, or TIVORA then PRAVEN, in order; returns
  // the exit code of the last one that did not stay resident.
  int RunPrograms();
  pc::RunResult Run(const std::string& commandLine);

  pc::Machine& Machine() { return machine_; }
  env::Environment& Environment() { return *environment_; }
  dos::DriveMap& Drives() { return drives_; }
  cas::CasDriver* Driver() { return cas_.get(); }
  ems::EmsDriver* Ems() { return ems_.get(); }
  // The text of the plain DOS screen, one line per row, trailing blanks cut.
  std::string DosScreenText() const;

  // What the boot wrote on the DOS screen (bad CAS.INI lines, events cut
  // off by the last shutdown), shown until a key is pressed, before the
  // programs take the screen. Nothing when the boot had nothing to say.
  void ShowBootMessages();
  // Ctrl-C in the terminal: true when the workstation is to end, at once
  // when no fax waits or is on the line, else when the user says yes.
  bool ConfirmInterrupt();

 private:
  std::string MapDrives();
  void SetUpEnvironmentVariables();
  void CreateEnvironmentHome();
  static void WriteDefaultMonitorSettings(const std::filesystem::path& faxFolder, const std::string& faxDos);
  void MakeCas();
  void MakeMail();
  void InstallCas();
  void CheckMonitorFiles();
  std::string EnvironmentHome();

  HostOptions options_;
  screen::FrontEnd* frontEnd_ = nullptr;
  int queueHolder_ = 0;
  std::string casMessage_;
  BootSettings settings_;
  pc::Machine machine_;
  dos::DriveMap drives_;
  std::unique_ptr<env::Environment> environment_;
  std::unique_ptr<ems::EmsDriver> ems_;
  std::unique_ptr<cas::CasDriver> cas_;
  std::unique_ptr<cas::MailService> mail_;  // after the driver: it goes first
};

}  // namespace rixo
