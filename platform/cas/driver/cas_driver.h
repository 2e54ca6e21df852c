#pragma once
// The CAS fax driver on INT 2Fh, AH = 0CBh: it owns the queues, the event
// handles and the engine; programs reach it only through the interrupt.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "platform/cas/records/codes.h"
#include "platform/cas/engine/engine.h"
#include "platform/cas/engine/fax_line.h"
#include "platform/cas/records/records.h"
#include "platform/cas/driver/event_store.h"
#include "platform/cas/inbox/inbox.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/settings/settings.h"
#include "platform/dos/drive_map.h"
#include "platform/pc/machine.h"
#include "platform/pc/registers.h"

namespace cas {

inline constexpr const char* kSettingsFileName = "CAS.INI";

// What the host gives the driver beyond its directory and engine.
struct DriverHooks {
  // The words for CAS codes in the journal (the host passes the CAS error
  // texts); without them a code is written by its number.
  CodeTexts codeTexts;
  // A line for the DOS screen; called only in the programs' flow of control
  // (from INT 2Fh), never from the engine's thread.
  std::function<void(const std::string&)> notice;
  // A send that has ended for good (completed, failed after its last try,
  // cancelled) and is on disk so: called in the programs' flow as notice is,
  // and after a cancel through CasDriver::Cancel and at Uninstall.
  std::function<void(const Event&)> sendDone;
};

class CasDriver {
 public:
  // directory: the driver's own DOS directory (e.g. C:\CAS\); it, the
  // settings file and the queue directory are created when missing. The
  // queue left by an earlier run is read; events it finds running were cut
  // off and end as aborted. A driver made for a tool (access other than
  // kDriver) creates and mends nothing, never installs, and finds an empty
  // queue where there is no queue directory.
  CasDriver(pc::Machine& machine, const dos::DriveMap& drives, std::string directory,
            std::unique_ptr<Engine> engine, DriverHooks hooks = {}, QueueAccess access = QueueAccess::kDriver);
  ~CasDriver();
  CasDriver(const CasDriver&) = delete;
  CasDriver& operator=(const CasDriver&) = delete;

  // Hooks INT 2Fh (chaining every other AH) and starts the engine. The
  // driver must go before the machine it is installed on.
  void Install();
  // Stops the engine and gives the vector back when it is still ours.
  void Uninstall();

  // False when the driver's directory could not be made: then it neither
  // installs nor answers.
  bool Ready() const;
  // The process that holds the queue directory when this driver could not
  // take it (another workstation on the same queue), -1 when its id is not
  // known; 0 otherwise.
  int QueueHolder() const;
  // For the DOS screen at boot: a line ("CAS: ...") for the settings and one
  // for the queue when they could not be read as they stand, CR LF between
  // lines, none at the end; empty otherwise.
  const std::string& BootMessage() const;
  const DriverSettings& Settings() const;
  Engine& LineEngine();
  // The host file of the journal (JOURNAL.TXT in the driver's directory).
  std::filesystem::path JournalPath() const;
  // Whether the queue had to be made again from its control files (its
  // index was missing or damaged).
  bool QueueRebuilt() const;
  // The configured line cannot be used (why, in one line): no send goes
  // out, each waits with the reason in the journal and on function 10h.
  // MakeCasDriver says so when the line maker gives no line.
  void HoldSends(const std::string& why);
  // Why, while sends wait for a line (none can be used, or its server is
  // down or refuses the login now); empty when there is a line.
  std::string LineTrouble() const;
  // For tests: how the queue's files are written (a failing disk).
  void SetQueueWriter(EventStore::Writer writer);

  // Every received fax also goes to the inbox: into the settings' inbox
  // folder, or defaultFolder when they name none.
  void KeepReceivedFaxes(std::shared_ptr<const Inbox> inbox, const std::filesystem::path& defaultFolder);
  // The folder received faxes go to; empty when there is no inbox.
  const std::filesystem::path& InboxFolder() const;
  // The queues as they stand, oldest first, and one event of them (the
  // host's `rixo queue`, tests).
  std::vector<Event> Events();
  std::optional<Event> Snapshot(std::uint16_t handle);
  // A hand-over with a request id: the next task submitted through INT 2Fh
  // (function 01h) carries the tag to disk with its event, in the same
  // change. FindRequest gives that event while a queue holds it.
  void TagNextSubmission(RequestTag tag);
  std::optional<Event> FindRequest(std::string_view id);
  // `rixo cancel`: a task given up, waiting or on the line, as function
  // 08h gives it up (EventQueue::CancelTask).
  Code Cancel(std::uint16_t handle);

  // A fax arriving on the line (tests, the host).
  void SimulateIncoming(const IncomingFax& fax);
  // The same, with a ticket to follow the call by: AnsweredCall gives
  // nothing while it rings, then the received event it became.
  std::uint32_t RingIn(IncomingFax fax);
  std::optional<std::uint16_t> AnsweredCall(std::uint32_t ticket);

  // INT 2Fh with AH = 0CBh: the function in AL, the answer in AX.
  void Handle(pc::RegisterRecord& regs);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

enum class EngineChoice { kTimed, kInstant };

struct InstallOptions {
  std::string directory = "C:\\CAS\\";
  EngineChoice engine = EngineChoice::kTimed;
  // The line calls go out on: every call by the simulated exchange's script
  // when empty, or the line of the settings that cas::MakeLine
  // (lines/line_factory.h) makes.
  LineMaker makeLine = nullptr;
  // Where scans come from: the SANE device of the settings when empty, or
  // the drawn page of scan_source.h.
  std::shared_ptr<const ScanSource> scanner = nullptr;
  DriverHooks hooks = {};
  // Where received faxes also go (inbox_files.h); none when empty.
  std::shared_ptr<const Inbox> inbox = nullptr;
  std::filesystem::path inboxFolder{};  // used when the settings name no folder
  // A tool's driver over the queue files (`rixo queue`, `rixo cancel` when
  // no workstation runs); it leaves the line alone.
  QueueAccess access = QueueAccess::kDriver;
};

struct Installation {
  std::unique_ptr<CasDriver> driver;  // installed on INT 2Fh; empty when it could not be
  std::string message;                // for the DOS screen; empty when all is well
  int queueHolder = 0;                // another driver's process holds the queue
};

// Makes the driver, which takes its queue directory, without installing it:
// the host learns before it touches the screen whether another workstation
// has the queue.
Installation MakeCasDriver(pc::Machine& machine, const dos::DriveMap& drives, const InstallOptions& options = {});

// What the host calls at boot: makes the driver, installs it and hands back
// the message to print.
Installation InstallCasDriver(pc::Machine& machine, const dos::DriveMap& drives,
                              const InstallOptions& options = {});

}  // namespace cas
