#include "platform/cas/driver/event_queue.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <system_error>

#include "platform/cas/driver/dos_names.h"
#include "platform/cas/driver/packed_time.h"
#include "platform/text/cp437.h"

namespace cas {

namespace {

// The log queue in the order its events ended, the others as they stand.
void InEndOrder(std::vector<Event>& events) {
  std::vector<std::size_t> places;
  std::vector<Event> logged;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].queue == QueueId::kLog) {
      places.push_back(i);
      logged.push_back(events[i]);
    }
  std::stable_sort(logged.begin(), logged.end(),
                   [](const Event& a, const Event& b) { return a.finishedAt < b.finishedAt; });
  for (std::size_t i = 0; i < places.size(); ++i) events[places[i]] = std::move(logged[i]);
}

constexpr std::size_t kJournalBacklog = 1000;
// How far back the journal is read for a queue made again from its files.
constexpr std::size_t kJournalLinesRestored = 5000;

std::string TimeOfDay(std::int64_t seconds) {
  const pc::DateTime t = pc::Clock::FromEpoch(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

}  // namespace

EventQueue::EventQueue(pc::Clock& clock, const dos::DriveMap& drives, const DriverSettings& settings,
                       std::string queueDos, std::filesystem::path queueHost, QueueRecords records,
                       QueueAccess access)
    : clock_(clock), drives_(drives), settings_(settings), queueDos_(std::move(queueDos)),
      queueHost_(std::move(queueHost)), records_(std::move(records)), access_(access) {
  // Belt and braces: a queue opened to look at refuses every write.
  if (access_ == QueueAccess::kLook) store_.SetWriter([](const auto&, auto) { return false; });
}

std::string EventQueue::Open() {
  auto lock = Quiet();
  if (queueHost_.empty()) return "";
  if (access_ != QueueAccess::kDriver) {
    std::string message = store_.Load(queueHost_, true);
    if (store_.Rebuilt()) RestoreFromJournalLocked();
    return message;
  }
  // A write a crash cut short left its temporary file; the file it was meant
  // for still holds the state before it.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(queueHost_, ec))
    if (entry.path().extension() == ".NEW") std::filesystem::remove(entry.path(), ec);
  std::string message = store_.Load(queueHost_);
  if (store_.Rebuilt()) RestoreFromJournalLocked();
  RecoverCutOffLocked(message);
  return message;
}

// With no line for sends a due one stays waiting; the journal says why once.
bool EventQueue::HeldForLineLocked(const Event& e) {
  if (lineTrouble_.empty() || !e.IsSend() || IsLocalCopy(e.header.dialString.Str())) return false;
  if (heldForLine_.insert(e.handle).second)
    JournalLocked(e, JournalOutcome::kHeld, kHardwareCommands, "waits for a line: " + lineTrouble_);
  return true;
}

void EventQueue::HoldSends(std::string why) {
  std::lock_guard lock(mutex_);
  lineTrouble_ = std::move(why);
}

std::string EventQueue::LineTrouble() {
  std::lock_guard lock(mutex_);
  if (!lineTrouble_.empty()) return lineTrouble_;
  return troubleWhy_.empty() ? "" : troubleWhy_ + "; faxes wait";
}

bool EventQueue::Rebuilt() {
  auto lock = Quiet();
  return store_.Rebuilt();
}

// What a stop cut off is taken up again, or ended, once: by the driver at
// its boot.
void EventQueue::RecoverCutOffLocked(std::string& message) {
  std::vector<std::uint16_t> cut;
  // A scan still waiting was given up with the program that waited for it:
  // its page would come for nobody.
  for (const Event& e : store_.Events())
    if (IsRunning(e.Status()) || (e.queue == QueueId::kTask && e.header.kind == kKindScan && e.Status() == kWaiting))
      cut.push_back(e.handle);
  std::vector<std::uint16_t> again, followed;
  for (std::uint16_t handle : cut) {
    const Event& e = *store_.Find(handle);
    if (e.IsSend() && !e.header.lineReference.Str().empty()) {
      // Its call is the line's own (a job on a fax server): the line finds
      // it again and follows it, and no try is counted for the stop.
      Event waiting = e;
      waiting.header.status = kWaiting;
      if (CommitLocked(waiting)) followed.push_back(handle);
    } else if (e.AllPagesConfirmed()) {
      // Every page was confirmed: only the hang-up was missed.
      EndLocked(handle, kCompleted, "cut off by the last shutdown after its last page");
    } else if (e.IsSend() && e.tries < settings_.tries) {
      Event waiting = e;
      waiting.header.status = kWaiting;
      JournalLocked(waiting, JournalOutcome::kRetry, kAborted, "cut off by the last shutdown; tried again now");
      if (CommitLocked(waiting)) again.push_back(handle);
    } else {
      EndLocked(handle, kAborted, "cut off by the last shutdown");
    }
  }
  const auto list = [](const std::vector<std::uint16_t>& handles) {
    std::string text = handles.size() > 1 ? "s" : "";
    for (std::size_t i = 0; i < handles.size(); ++i) text += (i ? ", " : " ") + std::to_string(handles[i]);
    return text;
  };
  std::vector<std::uint16_t> ended;
  for (std::uint16_t handle : cut)
    if (std::find(again.begin(), again.end(), handle) == again.end() &&
        std::find(followed.begin(), followed.end(), handle) == followed.end())
      ended.push_back(handle);
  const auto add = [&](const std::string& line) {
    if (!message.empty()) message += "; ";
    message += line;
  };
  if (!again.empty()) add("queue: send" + list(again) + " cut off by the last shutdown, tried again");
  if (!followed.empty()) add("queue: send" + list(followed) + " followed again on the line's own queue");
  if (!ended.empty()) add("queue: event" + list(ended) + " cut off by the last shutdown, ended");
}

// A queue made again from its control files has lost what only the index
// kept: how many calls a send has had, when its next try is due, when an
// event ended. Each event's last journal line gives them back; a line that
// ended its handle belongs to an earlier event of the same number.
void EventQueue::RestoreFromJournalLocked() {
  const std::vector<JournalEntry> journal = ReadJournal(records_.journal, kJournalLinesRestored);
  for (Event& e : store_.Events()) {
    const std::string kind = KindName(e.header.kind, e.queue == QueueId::kReceive);
    const auto last = std::find_if(journal.rbegin(), journal.rend(),
                                   [&](const JournalEntry& j) { return j.handle == e.handle && j.kind == kind; });
    const bool found = last != journal.rend();
    const bool ended = found && last->outcome == JournalOutcome::kEnded;
    if (e.queue == QueueId::kTask) {
      // A call started after the line was written has been counted since.
      e.tries = (found && !ended ? last->tries : 0) + (IsRunning(e.Status()) ? 1 : 0);
      if (found && last->outcome == JournalOutcome::kRetry && e.Status() == kWaiting)
        e.retryAt = last->when + static_cast<std::int64_t>(settings_.retryMinutes) * 60;
    } else {
      e.tries = e.queue == QueueId::kReceive ? 1 : (found ? last->tries : 0);
      if (IsFinished(e.Status())) e.finishedAt = ended ? last->when : clock_.EpochSeconds();
    }
  }
  InEndOrder(store_.Events());
  if (access_ == QueueAccess::kDriver) store_.WriteIndex();
}

// A new event's files are not those a write of the engine's progress
// outside the lock touches: the submission goes ahead beside it.
Code EventQueue::Submit(Event event) {
  std::unique_lock lock(mutex_);
  if (!unsaved_.empty()) quiet_.wait(lock, [this] { return !writing_; });
  RetryUnsavedLocked();
  event.handle = store_.NewHandle();
  if (event.handle == 0) return kBoardBusy;
  event.queue = QueueId::kTask;
  event.header.status = kWaiting;
  event.tries = 0;
  event.retryAt = 0;
  event.header.lineReference.Assign("");  // the driver's, whatever the caller wrote
  const std::uint16_t handle = event.handle;
  if (store_.Add(std::move(event))) return static_cast<Code>(handle);
  return store_.DiskFull() ? kDiskFull : kAccessDenied;
}

// Busy, no answer (nothing, or no fax, answered) and a line that dropped
// are worth another call; the rest would end the same way again.
bool EventQueue::Retryable(const Event& event, Code status) const {
  const bool lineFailed = status == kDialRetries || status == kCantGetThrough || status == kNoCapabilities ||
                          status == kLineDead || status == kUnexpectedDisconnect;
  return lineFailed && event.IsSend() && event.tries < settings_.tries;
}

void EventQueue::EndLocked(std::uint16_t handle, Code status, std::string note, JournalOutcome outcome, int calls,
                           bool mayRetry) {
  if (running_ == handle) running_ = 0;
  if (receiving_ == handle) receiving_ = 0;
  held_.erase(handle);
  const Event* found = store_.Find(handle);
  if (!found) return;
  Event e = unsaved_.contains(handle) ? unsaved_[handle] : *found;
  if (calls > 0) e.tries = calls;
  if (!mayRetry || !Retryable(e, status)) {
    EndedLocked(std::move(e), status, std::move(note), outcome);
    return;
  }
  e.header.status = kWaiting;
  e.retryAt = clock_.EpochSeconds() + static_cast<std::int64_t>(settings_.retryMinutes) * 60;
  NoteEndedLocked(handle);
  JournalLocked(e, JournalOutcome::kRetry, status, (note.empty() ? "" : note + "; ") + "next try " + TimeOfDay(e.retryAt));
  CommitLocked(e);
}

// A line that cannot be used now is asked again a minute later at the
// soonest, whatever the retry schedule, so that the journal is not filled.
constexpr std::int64_t kLeastUntriedWait = 60;

void EventQueue::WaitsLocked(std::uint16_t handle, const TryEnd& end) {
  if (!held_.contains(handle) && handle != running_) return;
  const Event* found = store_.Find(handle);
  if (!found) return;
  Event e = unsaved_.contains(handle) ? unsaved_[handle] : *found;
  e.header.status = kWaiting;
  if (end.calls > 0) e.tries = end.calls;
  std::string note = end.note;
  if (end.then == TryEnd::Then::kUntried) {
    held_.erase(handle);
    if (running_ == handle) running_ = 0;
    e.retryAt = clock_.EpochSeconds() +
                std::max<std::int64_t>(static_cast<std::int64_t>(settings_.retryMinutes) * 60, kLeastUntriedWait);
    note += (note.empty() ? "" : "; ") + std::string("next try ") + TimeOfDay(e.retryAt);
  }
  NoteEndedLocked(handle);
  JournalLocked(e, JournalOutcome::kRetry, end.code, note);
  CommitLocked(e);
}

bool EventQueue::OnTheLineLocked(std::uint16_t handle) const {
  return handle != 0 && (handle == running_ || handle == receiving_ || held_.contains(handle));
}

void EventQueue::EndedLocked(Event e, Code status, std::string note, JournalOutcome outcome) {
  held_.erase(e.handle);
  e.header.status = status;
  e.finishedAt = clock_.EpochSeconds();
  if (e.queue == QueueId::kTask) e.queue = QueueId::kLog;
  // A received fax the inbox could not take yet waits in the queue for it.
  if (outcome == JournalOutcome::kHeld) e.header.inboxPending = 1;
  NoteEndedLocked(e.handle);
  JournalLocked(e, outcome, status, std::move(note));
  if (!CommitLocked(e)) return;
  NoteDoneLocked(e);
  // Only the driver lets the oldest go: a tool changes no other event.
  if (access_ == QueueAccess::kDriver) store_.Trim(e.queue, static_cast<std::size_t>(settings_.queueLimit));
}

std::unique_lock<std::mutex> EventQueue::Quiet() {
  std::unique_lock lock(mutex_);
  quiet_.wait(lock, [this] { return !writing_; });
  return lock;
}

bool EventQueue::CommitLocked(const Event& changed) {
  if (!store_.Save(changed)) return UnwrittenLocked(changed);
  WrittenLocked(changed);
  return true;
}

bool EventQueue::CommitOutsideLocked(std::unique_lock<std::mutex>& lock, const Event& changed) {
  const Event* now = store_.Find(changed.handle);
  if (!now || !unsaved_.empty() || !EventStore::SameIndexEntry(*now, changed)) return CommitLocked(changed);
  const Event before = *now;
  writing_ = true;
  lock.unlock();
  const bool written = store_.WriteControl(before, changed);
  lock.lock();
  writing_ = false;
  quiet_.notify_all();
  if (!written) return UnwrittenLocked(changed);
  store_.Replace(changed);
  WrittenLocked(changed);
  return true;
}

void EventQueue::WrittenLocked(const Event& changed) {
  unsaved_.erase(changed.handle);
  if (unwritable_.erase(changed.handle))
    notices_.push_back("CAS: event " + std::to_string(changed.handle) + " written to the queue at last");
}

bool EventQueue::UnwrittenLocked(const Event& changed) {
  unsaved_[changed.handle] = changed;
  if (unwritable_.insert(changed.handle).second) {
    notices_.push_back("CAS: event " + std::to_string(changed.handle) + " cannot be written to " + queueDos_ +
                       " (disk full or read-only?); held until it can be");
    JournalLocked(changed, JournalOutcome::kUnsaved, changed.Status(), "queue file cannot be written; held");
  }
  return false;
}

void EventQueue::Flush() {
  auto lock = Quiet();
  RetryUnsavedLocked();
}

void EventQueue::RetryUnsavedLocked() {
  std::vector<Event> held;
  for (const auto& [handle, e] : unsaved_) held.push_back(e);
  for (const Event& e : held) {
    if (!CommitLocked(e) || !IsFinished(e.Status()) || e.finishedAt == 0) continue;
    NoteDoneLocked(e);
    if (access_ == QueueAccess::kDriver) store_.Trim(e.queue, static_cast<std::size_t>(settings_.queueLimit));
  }
  while (!unjournalled_.empty() && AppendJournal(records_.journal, unjournalled_.front())) unjournalled_.pop_front();
}

void EventQueue::JournalLocked(const Event& e, JournalOutcome outcome, Code code, std::string note) {
  if (records_.journal.empty() || access_ == QueueAccess::kLook) return;
  JournalEntry entry;
  entry.when = clock_.EpochSeconds();
  entry.handle = e.handle;
  entry.kind = KindName(e.header.kind, e.queue == QueueId::kReceive);
  entry.outcome = outcome;
  // The journal is the host's text, beside host paths and mail addresses:
  // the records' code page 437 goes into it as UTF-8.
  entry.destination = text::Cp437ToUtf8(e.header.destinationName.Str());
  entry.number = text::Cp437ToUtf8(e.queue == QueueId::kReceive ? e.header.remoteIdent.Str() : e.header.dialString.Str());
  entry.pagesDone = e.header.pagesDone;
  entry.totalPages = e.header.totalPages;
  entry.tries = e.tries;
  entry.code = code;
  entry.text = ResultText(code, records_.codeTexts);
  entry.note = std::move(note);
  if (const auto kept = inboxFiles_.find(e.handle); kept != inboxFiles_.end() && outcome == JournalOutcome::kEnded) {
    entry.files = std::move(kept->second);
    inboxFiles_.erase(kept);
  }
  // Lines wait their turn behind those the journal could not take yet.
  if (unjournalled_.empty() && AppendJournal(records_.journal, entry)) return;
  unjournalled_.push_back(std::move(entry));
  if (unjournalled_.size() > kJournalBacklog) unjournalled_.pop_front();
}

// A send that has ended for good, on disk: what was made for it may go.
void EventQueue::NoteDoneLocked(const Event& e) {
  if (e.queue == QueueId::kLog && e.header.kind == kKindSend) done_.push_back(e);
}

std::vector<Event> EventQueue::TakeDoneSends() {
  std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

std::vector<std::string> EventQueue::TakeNotices() {
  std::lock_guard lock(mutex_);
  return std::exchange(notices_, {});
}

void EventQueue::SetWriter(EventStore::Writer writer) {
  auto lock = Quiet();
  store_.SetWriter(std::move(writer));
}

Code EventQueue::AbortCurrent() {
  auto lock = Quiet();
  RetryUnsavedLocked();
  if (!running_ && !receiving_) {
    // The call a serving line has on one of its lines, as function 10h shows it.
    const auto dialled = std::find_if(held_.begin(), held_.end(), [this](std::uint16_t handle) {
      const Event* e = store_.Find(handle);
      return e && IsRunning(e->Status());
    });
    if (dialled == held_.end()) return kEventNotFound;
    EndLocked(*dialled, kAborted, "cancelled on the line");
    return kOk;
  }
  for (std::uint16_t handle : {receiving_, running_})
    if (handle) EndLocked(handle, kAborted);
  return kOk;
}

Code EventQueue::CancelTask(std::uint16_t handle) {
  auto lock = Quiet();
  RetryUnsavedLocked();
  const Event* found = store_.Find(handle);
  if (!found || found->queue != QueueId::kTask) return kEventNotFound;
  if (handle == running_ || (held_.contains(handle) && IsRunning(found->Status()))) {
    EndLocked(handle, kAborted, "cancelled on the line");
  } else {
    Event e = unsaved_.contains(handle) ? unsaved_[handle] : *found;
    // A task that waited for its next try had calls: the journal says how many.
    const std::string note = e.tries == 0 ? "cancelled before it started"
                             : "cancelled after " + std::to_string(e.tries) + (e.tries == 1 ? " try" : " tries");
    EndedLocked(std::move(e), kAborted, note);
  }
  return kOk;
}

bool EventQueue::Matches(const Event& event, QueueId queue, std::uint16_t status) {
  return event.queue == queue && (status == kAnyStatus || event.Status() == static_cast<Code>(status));
}

Code EventQueue::FindFirst(std::uint16_t key, std::uint16_t status, std::uint8_t direction, std::uint8_t queue,
                           std::uint16_t& handle) {
  std::lock_guard lock(mutex_);
  handle = 0;
  if (queue > static_cast<std::uint8_t>(QueueId::kLog)) return kBadQueue;
  if (direction > kNewestFirst) return kBadParameter;
  Search& search = searches_[key];
  search = Search{true, static_cast<QueueId>(queue), status, {}, 0};
  for (const Event& e : store_.Events())
    if (Matches(e, search.queue, status)) search.handles.push_back(e.handle);
  if (direction == kNewestFirst) std::reverse(search.handles.begin(), search.handles.end());
  if (search.handles.empty()) return kNoMoreEvents;
  handle = search.handles[search.next++];
  return kOk;
}

Code EventQueue::FindNext(std::uint16_t key, std::uint16_t& handle) {
  std::lock_guard lock(mutex_);
  handle = 0;
  const auto it = searches_.find(key);
  if (it == searches_.end() || !it->second.started) return kFindNextFirst;
  Search& search = it->second;
  // Events that left the queue, or the status searched for, since the
  // search began are passed over.
  while (search.next < search.handles.size()) {
    const std::uint16_t candidate = search.handles[search.next++];
    if (const Event* e = store_.Find(candidate); e && Matches(*e, search.queue, search.status)) {
      handle = candidate;
      return kOk;
    }
  }
  return kNoMoreEvents;
}

void EventQueue::NoteEndedLocked(std::uint16_t handle) {
  lastEnded_ = handle;
  lastEndedAt_ = clock_.EpochSeconds();
}

// The event on the line; else the newest result, for its linger time: the
// event whose try ended last, ended or waiting for its next try; else the
// task that will go next. Only what happened last shows: a call that starts
// replaces an older failure at once.
const Event* EventQueue::CurrentLocked() {
  for (std::uint16_t handle : {receiving_, running_})
    if (const Event* e = handle ? store_.Find(handle) : nullptr) return e;
  // A serving line's call that dials or sends on one of its lines.
  for (std::uint16_t handle : held_)
    if (const Event* e = store_.Find(handle); e && IsRunning(e->Status())) return e;
  // One held for the disk shows as the disk has it.
  for (const auto& [handle, held] : unsaved_)
    if (const Event* e = store_.Find(handle)) return e;
  if (lastEnded_ && clock_.EpochSeconds() - lastEndedAt_ < settings_.lingerSeconds)
    if (const Event* e = store_.Find(lastEnded_)) return e;
  const Event* next = nullptr;
  std::int64_t nextDue = 0;
  for (const Event& e : store_.Events()) {
    if (e.queue != QueueId::kTask || e.Status() != kWaiting) continue;
    const std::int64_t due = e.DueAt().value_or(0);
    if (!next || due < nextDue) {
      next = &e;
      nextDue = due;
    }
  }
  return next;
}

// The status window asks often: it shows the event as it is in memory
// while the engine's progress is written.
Code EventQueue::CurrentStatus(EventStatus& area, std::uint16_t& handle) {
  std::lock_guard lock(mutex_);
  if (!writing_) RetryUnsavedLocked();
  area = EventStatus{};
  handle = 0;
  const Event* e = CurrentLocked();
  if (!e) return kNoMoreEvents;
  handle = e->handle;
  area.header = e->header;
  area.header.lineReference.Assign("");
  // A send that would go now but for the line shows why it does not: the
  // line's code.
  if (e->Status() == kWaiting && heldForLine_.contains(e->handle))
    area.header.status = kHardwareCommands;
  else if (troubleCode_ != kOk && e->queue == QueueId::kTask && e->Status() == kWaiting)
    area.header.status = troubleCode_;
  if (e->currentFile < static_cast<int>(e->files.size())) area.file = e->files[e->currentFile];
  return kOk;
}

Code EventQueue::MoveReceivedFile(std::uint16_t handle, std::uint16_t fileNumber, const std::string& dosPath,
                                  const pc::ProgramContext* caller) {
  auto lock = Quiet();
  RetryUnsavedLocked();
  Event* e = store_.Find(handle);
  if (!e || e->queue != QueueId::kReceive) return kEventNotFound;
  if (e->Status() == kReceiving) return kAccessDenied;
  if (fileNumber < 1 || fileNumber > e->files.size()) return kBadParameter;
  FileTransferRecord& record = e->files[fileNumber - 1];
  const std::string from = record.path.Str();
  if (from.empty()) return kFileNotFound;  // moved before
  const HostName source = FindHostName(drives_, nullptr, from);
  if (source.code != kOk || source.isDirectory) return kFileNotFound;
  HostName target = FindHostName(drives_, caller, dosPath);
  if (target.code == kOk && target.isDirectory) {
    // A directory as the target: the file goes into it under its own name.
    const std::string folder = target.dos.back() == '\\' ? target.dos : target.dos + "\\";
    target = FindHostName(drives_, nullptr, folder + from.substr(from.rfind('\\') + 1));
  }
  if (target.code == kOk) return kFileExists;
  if (!target.creatable) return target.code == kFileNotFound ? kPathNotFound : target.code;
  std::error_code ec;
  std::filesystem::rename(source.host, target.host, ec);
  if (ec) {
    // Another file system: copy, and only then let the queue's copy go.
    std::filesystem::copy_file(source.host, target.host, ec);
    if (ec) return kAccessDenied;
    std::filesystem::remove(source.host, ec);
  }
  // The file has gone, so the record says so, now or once it can be written.
  Event changed = unsaved_.contains(handle) ? unsaved_[handle] : *e;
  changed.files[fileNumber - 1].path.Assign("");
  CommitLocked(changed);
  return kOk;
}

std::optional<Event> EventQueue::Snapshot(std::uint16_t handle) {
  std::lock_guard lock(mutex_);
  const Event* e = store_.Find(handle);
  return e ? std::optional<Event>(*e) : std::nullopt;
}

std::optional<Event> EventQueue::FindRequest(std::string_view id) {
  std::lock_guard lock(mutex_);
  for (const Event& e : store_.Events())
    if (e.request && e.request->id == id) return e;
  return std::nullopt;
}

void EventQueue::LineTroubleLocked(Code code, const std::string& why) {
  if (code == troubleCode_ && why == troubleWhy_) return;
  if (code != kOk)
    notices_.push_back("CAS: " + why + "; faxes wait");
  else if (troubleCode_ != kOk)
    notices_.push_back("CAS: the line can be used again");
  troubleCode_ = code;
  troubleWhy_ = code == kOk ? "" : why;
}

std::vector<std::uint16_t> EventQueue::Handles(QueueId queue) {
  std::lock_guard lock(mutex_);
  std::vector<std::uint16_t> handles;
  for (const Event& e : store_.Events())
    if (e.queue == queue) handles.push_back(e.handle);
  return handles;
}

std::vector<Event> EventQueue::Events() {
  std::lock_guard lock(mutex_);
  return store_.Events();
}

void EventQueue::KeepReceivedFaxes(std::shared_ptr<const Inbox> inbox, std::filesystem::path folder) {
  auto lock = Quiet();
  inbox_ = std::move(inbox);
  inboxFolder_ = std::move(folder);
}

std::optional<std::uint16_t> EventQueue::AnsweredCall(std::uint32_t ticket) {
  std::lock_guard lock(mutex_);
  const auto it = answered_.find(ticket);
  if (it == answered_.end()) return std::nullopt;
  return it->second;
}

std::filesystem::path EventQueue::LineFolder() const {
  const HostName folder = MakeDirectory(drives_, queueDos_ + "REMOTE");
  return folder.code == kOk ? folder.host : std::filesystem::path{};
}

}  // namespace cas
