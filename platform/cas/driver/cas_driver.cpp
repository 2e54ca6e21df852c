/*
 * Answers the CAS calls programs make on INT 2Fh and joins the event queue to the engine that
 * works the fax line. The constructor opens settings, lock and queue; Install then hooks the
 * interrupt and starts the engine, which reaches the queue through a QueueLine. A call runs from
 * Handle through a table of services to a member of State, which reads the registers, calls the
 * queue and, where there is new or cancelled work, wakes the engine. Notices and finished sends
 * wait in the queue until the programs' flow collects them for the host's hooks. When opening
 * fails early the queue pointer stays null, so the outward methods that use the queue test it
 * first.
 */
#include "platform/cas/driver/cas_driver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

#include "platform/cas/records/records.h"
#include "platform/cas/driver/dos_names.h"
#include "platform/cas/driver/event_queue.h"
#include "platform/cas/driver/queue_line.h"
#include "platform/cas/driver/queue_lock.h"
#include "platform/cas/driver/submission.h"
#include "platform/cas/engine/instant_engine.h"
#include "platform/cas/engine/timed_engine.h"
#include "platform/text/upper_case.h"

namespace cas {

namespace {

// The closing backslash lets callers append a file name directly: "c:\cas" becomes "C:\CAS\", and
// an empty path becomes "\".
std::string DirectoryText(std::string_view path) {
  std::string out = text::UpperCase(path);
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  return out;
}

// An empty line adds nothing, so callers can pass on a load's message without testing it. The CR
// LF goes before a line that follows another, which leaves none at the end.
void AddLine(std::string& message, const std::string& line) {
  if (line.empty()) return;
  if (!message.empty()) message += "\r\n";
  message += "CAS: " + line;
}

// Longer than any DOS path; a name that runs past it has no end.
constexpr std::size_t kPathLimit = 256;

}  // namespace

struct CasDriver::State {
  State(pc::Machine& m, const dos::DriveMap& d) : machine(m), drives(d) {}

  pc::Machine& machine;
  // Held by reference, like the machine, so both must outlive the driver.
  const dos::DriveMap& drives;
  std::string directory;
  DriverSettings settings;
  std::string message;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<EventQueue> queue;
  // Built on *queue and declared after it, so it is destroyed before it.
  std::unique_ptr<QueueLine> line;  // the engine's side of queue
  std::unique_ptr<QueueLock> lock;
  // 0 when nobody else holds the queue, -1 when somebody does but the process is not known, else
  // its id.
  int lockHolder = 0;
  DriverHooks hooks;
  std::filesystem::path journal;
  // Set only after queue has been made; Install, Handle and the services use queue without a null
  // test on the strength of it.
  bool ready = false;
  bool installed = false;
  // The handler found in the vector at Install: calls for other AH values go on to it, and
  // Uninstall puts it back.
  pc::FarPtr previous = 0;
  // Our own handler's address, kept so that Uninstall can tell whether the vector still points to
  // it.
  pc::FarPtr ours = 0;
  std::filesystem::path inboxFolder;
  std::uint32_t lastTicket = 0;
  std::optional<RequestTag> nextTag;  // for the next submission only
  QueueAccess access = QueueAccess::kDriver;

  void Open();
  // What the queue has to tell the host, given to its hooks.
  void Tell() {
    // Both lists are taken even when the host set no hook for them.
    for (const std::string& line : queue->TakeNotices())
      if (hooks.notice) hooks.notice(line);
    for (const Event& e : queue->TakeDoneSends())
      if (hooks.sendDone) hooks.sendDone(e);
  }
  void OpenBesideNoDriver();
  void OpenQueue(const std::filesystem::path& folder);
  // Searches are kept apart by the calling program's PSP segment, so two programs can each walk
  // the queue; 0 stands for no current program.
  std::uint16_t SearchKey() const {
    const pc::ProgramContext* caller = machine.CurrentProgram();
    return caller ? caller->pspSegment : 0;
  }
  // A failed check returns its code before the queue is touched. A result above zero is the new
  // event's handle, and only then is there work to wake the engine for.
  Code Submit(TaskCheck check) {
    if (check.code != kOk) return check.code;
    const Code handle = queue->Submit(std::move(check.event));
    if (handle > 0) engine->Wake();
    return handle;
  }

  // The functions, one per AL: each reads its registers, sets BX where it
  // answers a handle, and returns what goes back in AX.
  using Service = Code (State::*)(pc::RegisterRecord&);
  static const std::array<Service, 256>& Services();
  Code Submit(pc::RegisterRecord& regs);
  Code AbortCurrent(pc::RegisterRecord& regs);
  Code FindFirst(pc::RegisterRecord& regs);
  Code FindNext(pc::RegisterRecord& regs);
  Code Info(pc::RegisterRecord& regs);
  Code Status(pc::RegisterRecord& regs);
  Code Move(pc::RegisterRecord& regs);
  Code SubmitSingleFile(pc::RegisterRecord& regs);
  Code DeleteFile(pc::RegisterRecord& regs);
};

// Built once, on first use. One slot for each value of AL means the lookup needs no range test,
// and slots not filled here stay null, which Handle turns into kUnknownCommand.
const std::array<CasDriver::State::Service, 256>& CasDriver::State::Services() {
  static const std::array<Service, 256> table = [] {
    std::array<Service, 256> t{};
    t[function::kSubmitTask] = &State::Submit;
    t[function::kAbortCurrent] = &State::AbortCurrent;
    t[function::kFindFirst] = &State::FindFirst;
    t[function::kFindNext] = &State::FindNext;
    t[function::kGetDriverInfo] = &State::Info;
    t[function::kGetEventStatus] = &State::Status;
    t[function::kMoveRfile] = &State::Move;
    t[function::kSubmitSingleFile] = &State::SubmitSingleFile;
    t[function::kDeleteFile] = &State::DeleteFile;
    return t;
  }();
  return table;
}

// Each early return leaves ready false, with the reason in message where one was added.
void CasDriver::State::Open() {
  if (access != QueueAccess::kDriver) return OpenBesideNoDriver();
  const HostName home = MakeDirectory(drives, directory);
  if (home.code != kOk) {
    AddLine(message, "the driver's directory " + directory + " cannot be made; no fax driver");
    return;
  }
  const SettingsLoad load = LoadSettings(FindHostName(drives, nullptr, directory + kSettingsFileName).host);
  settings = load.settings;
  AddLine(message, load.message);
  HostName queueDir = MakeDirectory(drives, settings.queueDirectory);
  if (queueDir.code != kOk) {
    const std::string fallback = directory + "QUEUE\\";
    AddLine(message, "queue directory " + settings.queueDirectory + " cannot be made; " + fallback + " used");
    settings.queueDirectory = fallback;
    queueDir = MakeDirectory(drives, fallback);
    if (queueDir.code != kOk) return;
  }
  OpenQueue(queueDir.host);
}

// Before the queue is read: a driver that may not have it changes nothing
// in it.
void CasDriver::State::OpenQueue(const std::filesystem::path& folder) {
  const LockMode mode = access == QueueAccess::kDriver ? LockMode::kDriver
                        : access == QueueAccess::kChange ? LockMode::kChange
                                                         : LockMode::kLook;
  QueueLock::Attempt attempt = QueueLock::Take(folder, mode);
  std::error_code ec;
  // A queue no driver of ours has had holds no lock file, and one that only
  // looks does not make it.
  const bool unlocked = mode == LockMode::kLook && !std::filesystem::exists(folder / kQueueLockFile, ec);
  if (!attempt.lock && !unlocked) {
    // An unknown holder becomes -1 so that it still differs from 0. A lock that failed for another
    // reason leaves lockHolder at 0.
    if (attempt.taken) lockHolder = attempt.holder > 0 ? attempt.holder : -1;
    AddLine(message, attempt.error + "; no fax driver");
    return;
  }
  // Kept for the driver's lifetime. It is null for a look at a queue that has no lock file.
  lock = std::move(attempt.lock);
  journal = FindHostName(drives, nullptr, directory + kJournalFileName).host;
  queue = std::make_unique<EventQueue>(machine.Clock(), drives, settings, settings.queueDirectory, folder,
                                       QueueRecords{journal, hooks.codeTexts}, access);
  // Whatever message the queue's Open gives is only reported; it does not keep the driver from
  // being ready.
  AddLine(message, queue->Open());
  ready = true;
}

// The queue as the last driver left it, made or mended in nothing: the
// settings as the driver would read them, the queue directory only when
// it is there (else an empty queue).
void CasDriver::State::OpenBesideNoDriver() {
  const SettingsLoad load = LoadSettings(FindHostName(drives, nullptr, directory + kSettingsFileName).host, false);
  settings = load.settings;
  AddLine(message, load.message);
  HostName queueDir = FindHostName(drives, nullptr, settings.queueDirectory);
  if (queueDir.code != kOk || !queueDir.isDirectory) {
    // The same fallback as the driver's own, so a tool looks where the driver would have put its
    // queue.
    settings.queueDirectory = directory + "QUEUE\\";
    queueDir = FindHostName(drives, nullptr, settings.queueDirectory);
  }
  if (queueDir.code == kOk && queueDir.isDirectory) return OpenQueue(queueDir.host);
  // With no folder there is nothing to lock, so this path sets ready without passing through
  // OpenQueue.
  queue = std::make_unique<EventQueue>(machine.Clock(), drives, settings, settings.queueDirectory,
                                       std::filesystem::path{}, QueueRecords{}, access);
  ready = true;
}

Code CasDriver::State::Submit(pc::RegisterRecord& regs) {
  // Taken before anything can fail, so a submission that is refused uses the tag up and it cannot
  // end on a later, unrelated task. The reset is needed because a moved-from optional still counts
  // as holding a value.
  std::optional<RequestTag> tag = std::move(nextTag);
  nextTag.reset();
  const std::string path = machine.Memory().ReadZ(regs.DS, regs.DX, kPathLimit);
  // A text of 255 characters passes; one that fills all 256 is taken to have no end and is refused
  // unread.
  if (path.size() >= kPathLimit) return kPathNotFound;
  TaskCheck check = ReadControlFile(drives, machine.CurrentProgram(), path);
  check.event.request = std::move(tag);
  return Submit(std::move(check));
}

Code CasDriver::State::AbortCurrent(pc::RegisterRecord&) {
  const Code code = queue->AbortCurrent();
  // The engine is woken whatever the code, here and in DeleteFile.
  engine->Wake();
  return code;
}

// Of the queues only the task queue's events can be given up here (a scan
// the user stopped waiting for).
Code CasDriver::State::DeleteFile(pc::RegisterRecord& regs) {
  if (regs.DL() != static_cast<std::uint8_t>(QueueId::kTask)) return kBadQueue;
  const Code code = queue->CancelTask(regs.BX);
  engine->Wake();
  return code;
}

Code CasDriver::State::FindFirst(pc::RegisterRecord& regs) {
  std::uint16_t handle = 0;
  const Code code = queue->FindFirst(SearchKey(), regs.CX, regs.DH(), regs.DL(), handle);
  // BX is written on failure too, and is then 0 unless the queue set the handle.
  regs.BX = handle;
  return code;
}

Code CasDriver::State::FindNext(pc::RegisterRecord& regs) {
  std::uint16_t handle = 0;
  // Only the key is passed: the search continues from what FindFirst was given under the same PSP
  // segment, so that call must come first.
  const Code code = queue->FindNext(SearchKey(), handle);
  regs.BX = handle;
  return code;
}

Code CasDriver::State::Info(pc::RegisterRecord& regs) {
  // Zeroed first, so fields not filled below reach the program as zeros. The caller's buffer at
  // DS:DX must hold the whole block.
  DriverInfoBlock block{};
  block.majorVersion = 1;
  block.minorVersion = 2;
  block.queueDirectory.Assign(settings.queueDirectory);
  block.senderName.Assign(settings.senderName);
  block.faxIdentification.Assign(settings.faxIdentification);
  block.deviceName.Assign(settings.deviceName);
  machine.Memory().Write(regs.DS, regs.DX, {pc::BytesOf(block), sizeof block});
  return kOk;
}

Code CasDriver::State::Status(pc::RegisterRecord& regs) {
  EventStatus area{};
  std::uint16_t handle = 0;
  const Code code = queue->CurrentStatus(area, handle);
  // On any other code the program's buffer is left as it was, while BX is still written.
  if (code == kOk) machine.Memory().Write(regs.DS, regs.DX, {pc::BytesOf(area), sizeof area});
  regs.BX = handle;
  return code;
}

// BX and CX go to the queue as they come. The current program goes along with the path so that a
// relative name can be resolved.
Code CasDriver::State::Move(pc::RegisterRecord& regs) {
  const std::string path = machine.Memory().ReadZ(regs.DS, regs.DX, kPathLimit);
  if (path.size() >= kPathLimit) return kPathNotFound;
  return queue->MoveReceivedFile(regs.BX, regs.CX, path, machine.CurrentProgram());
}

Code CasDriver::State::SubmitSingleFile(pc::RegisterRecord& regs) {
  SingleFileBlock block{};
  machine.Memory().Read(regs.DS, regs.DX, {pc::BytesOf(block), sizeof block});
  // Goes straight to the shared Submit, so a waiting nextTag is neither used nor cleared by this
  // function.
  return Submit(ReadSingleFileBlock(drives, machine.CurrentProgram(), block, settings.senderName));
}

CasDriver::CasDriver(pc::Machine& machine, const dos::DriveMap& drives, std::string directory,
                     std::unique_ptr<Engine> engine, DriverHooks hooks, QueueAccess access)
    : state_(std::make_unique<State>(machine, drives)) {
  // Directory, hooks and access must be in place before Open, which reads all three. Open reports
  // failure through ready and message, not to the caller here.
  state_->directory = DirectoryText(directory);
  state_->hooks = std::move(hooks);
  state_->access = access;
  state_->engine = engine ? std::move(engine) : std::make_unique<TimedEngine>();
  state_->Open();
}

// The installed handler captures this object, so it has to leave the vector before the object
// goes.
CasDriver::~CasDriver() { Uninstall(); }

void CasDriver::Install() {
  State& s = *state_;
  // A second call, a driver that did not open and a tool's driver all end here without effect.
  if (s.installed || !s.ready || s.access != QueueAccess::kDriver) return;
  // previous is known only once InstallInterrupt returns, so the handler reads it from the state
  // at each call instead of capturing its value.
  s.previous = s.machine.InstallInterrupt(kMultiplexInterrupt, [this](pc::RegisterRecord& regs) {
    if (regs.AH() == kCasFunctionGroup)
      Handle(regs);
    else
      state_->machine.CallInterrupt(state_->previous, regs);
  });
  s.ours = s.machine.Vector(kMultiplexInterrupt);
  s.installed = true;
  // Made once and kept, so installing again after an Uninstall uses the same one.
  if (!s.line) s.line = std::make_unique<QueueLine>(*s.queue);
  s.engine->Start(*s.line, s.settings);
}

void CasDriver::Uninstall() {
  State& s = *state_;
  if (!s.installed) return;
  // The engine stops before the flush, so that the flush covers what it did up to then; the
  // finished sends are collected last.
  s.engine->Stop();
  s.queue->Flush();
  for (const Event& e : s.queue->TakeDoneSends())
    if (s.hooks.sendDone) s.hooks.sendDone(e);
  // If another handler was hooked in after ours, writing previous back would cut it out of the
  // chain, so the vector is then left alone.
  if (s.machine.Vector(kMultiplexInterrupt) == s.ours) s.machine.SetVector(kMultiplexInterrupt, s.previous);
  s.machine.Far().Withdraw(s.ours);
  // Makes a further call do nothing, as when the destructor follows an explicit Uninstall.
  s.installed = false;
}

bool CasDriver::Ready() const { return state_->ready; }
bool CasDriver::QueueRebuilt() const { return state_->queue && state_->queue->Rebuilt(); }
void CasDriver::HoldSends(const std::string& why) {
  if (state_->queue) state_->queue->HoldSends(why);
}
std::string CasDriver::LineTrouble() const { return state_->queue ? state_->queue->LineTrouble() : ""; }
int CasDriver::QueueHolder() const { return state_->lockHolder; }
const std::string& CasDriver::BootMessage() const { return state_->message; }
const DriverSettings& CasDriver::Settings() const { return state_->settings; }
Engine& CasDriver::LineEngine() { return *state_->engine; }
std::filesystem::path CasDriver::JournalPath() const { return state_->journal; }

void CasDriver::SetQueueWriter(EventStore::Writer writer) {
  if (state_->queue) state_->queue->SetWriter(std::move(writer));
}

void CasDriver::KeepReceivedFaxes(std::shared_ptr<const Inbox> inbox, const std::filesystem::path& defaultFolder) {
  State& s = *state_;
  if (!s.queue) return;
  // The folder in the settings wins over defaultFolder and is used as a host path, not resolved
  // through the DOS drives. Without an inbox the folder is empty.
  s.inboxFolder = inbox ? (s.settings.inboxDirectory.empty() ? defaultFolder : std::filesystem::path(s.settings.inboxDirectory))
                        : std::filesystem::path{};
  s.queue->KeepReceivedFaxes(std::move(inbox), s.inboxFolder);
}

const std::filesystem::path& CasDriver::InboxFolder() const { return state_->inboxFolder; }

std::vector<Event> CasDriver::Events() { return state_->queue ? state_->queue->Events() : std::vector<Event>{}; }

Code CasDriver::Cancel(std::uint16_t handle) {
  if (!state_->queue) return kEventNotFound;
  const Code code = state_->queue->CancelTask(handle);
  // The engine is started only by Install, so a tool's driver changes the queue without waking it.
  if (state_->installed) state_->engine->Wake();
  // This call does not come through Handle, so no Tell follows it; the ended send has to be handed
  // over here.
  for (const Event& e : state_->queue->TakeDoneSends())
    if (state_->hooks.sendDone) state_->hooks.sendDone(e);
  return code;
}

std::optional<Event> CasDriver::Snapshot(std::uint16_t handle) {
  return state_->queue ? state_->queue->Snapshot(handle) : std::nullopt;
}

// A tag set before the last one was used replaces it.
void CasDriver::TagNextSubmission(RequestTag tag) { state_->nextTag = std::move(tag); }

std::optional<Event> CasDriver::FindRequest(std::string_view id) {
  return state_->queue ? state_->queue->FindRequest(id) : std::nullopt;
}

void CasDriver::SimulateIncoming(const IncomingFax& fax) { state_->engine->Ring(fax); }

std::uint32_t CasDriver::RingIn(IncomingFax fax) {
  // Counted up before use, so the first call gets ticket 1 and the next 2.
  fax.ticket = ++state_->lastTicket;
  state_->engine->Ring(fax);
  return fax.ticket;
}

// No value can mean that the call is not yet answered or that there is no queue.
std::optional<std::uint16_t> CasDriver::AnsweredCall(std::uint32_t ticket) {
  return state_->queue ? state_->queue->AnsweredCall(ticket) : std::nullopt;
}

void CasDriver::Handle(pc::RegisterRecord& regs) {
  State& s = *state_;
  if (!s.ready) {
    regs.AX = static_cast<std::uint16_t>(kUnknownCommand);
    return;
  }
  // The multiplex interrupt's installation check, which every handler on
  // it answers the same way.
  if (regs.AL() == function::kInstalled) {
    // Only AL changes; AH keeps the function group it came with.
    regs.SetAL(0xFF);
  } else {
    const State::Service service = State::Services()[regs.AL()];
    // The cast carries a negative code to the program in two's complement: -1 would arrive as
    // FFFFh.
    regs.AX = static_cast<std::uint16_t>(service ? (s.*service)(regs) : kUnknownCommand);
  }
  // Whatever the engine's thread ran into reaches the screen here, in the
  // programs' flow.
  s.Tell();
}

// The result can have no driver and still carry a message and a queue holder, so callers must test
// the driver pointer before using it.
Installation MakeCasDriver(pc::Machine& machine, const dos::DriveMap& drives, const InstallOptions& options) {
  std::unique_ptr<Engine> engine;
  if (options.engine == EngineChoice::kInstant)
    engine = std::make_unique<InstantEngine>(options.makeLine, options.scanner);
  else
    engine = std::make_unique<TimedEngine>(options.makeLine, options.scanner);
  Installation result;
  result.driver =
      std::make_unique<CasDriver>(machine, drives, options.directory, std::move(engine), options.hooks, options.access);
  result.message = result.driver->BootMessage();
  if (result.driver->Ready() && options.makeLine) {
    // A line that cannot be made holds every send: none goes out on another.
    const LineChoice choice = options.makeLine(result.driver->Settings());
    if (!choice.line) result.driver->HoldSends(choice.unusable);
    // Only a driver that runs the line looks at it. A fax line that is not
    // there is told once, here; each task it fails ends with the line's code.
    const std::string line =
        options.access != QueueAccess::kDriver ? "" : choice.line ? choice.line->Check() : choice.unusable;
    // Follows AddLine's form: CR LF only when a line is already there.
    if (!line.empty()) result.message += (result.message.empty() ? "CAS: " : "\r\nCAS: ") + line;
  }
  // Done before any Install, so the queue knows its inbox before the engine can bring in a fax.
  if (result.driver->Ready() && options.inbox) result.driver->KeepReceivedFaxes(options.inbox, options.inboxFolder);
  // Read before the reset below, which destroys the state it comes from.
  result.queueHolder = result.driver->QueueHolder();
  if (!result.driver->Ready()) result.driver.reset();
  return result;
}

Installation InstallCasDriver(pc::Machine& machine, const dos::DriveMap& drives, const InstallOptions& options) {
  Installation result = MakeCasDriver(machine, drives, options);
  // Has no effect for a tool's access, so a driver in the result is not proof that INT 2Fh is
  // hooked.
  if (result.driver) result.driver->Install();
  return result;
}

}  // namespace cas
