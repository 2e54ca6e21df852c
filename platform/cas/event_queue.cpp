/*
 * Keeps the fax events and answers for them under one mutex: tasks are submitted, ended, aborted
 * and searched, and received files are moved out. The events live in store_; the methods ending in
 * Locked expect mutex_ to be held, since the callers take it on entry. running_ and receiving_ are
 * the handles of the events on the line, 0 for none. FinishLocked clears them and notes the event
 * in lastFinished_, which CurrentStatus goes on showing for a short while. Open loads the store
 * and ends what was still running.
 */
#include "platform/cas/event_queue.h"

#include <algorithm>
#include <system_error>

#include "platform/cas/dos_names.h"
#include "platform/cas/packed_time.h"

namespace cas {

EventQueue::EventQueue(pc::Clock& clock, const dos::DriveMap& drives, const DriverSettings& settings,
                       std::string queueDos, std::filesystem::path queueHost)
    : clock_(clock), drives_(drives), settings_(settings), queueDos_(std::move(queueDos)),
      queueHost_(std::move(queueHost)) {}

std::string EventQueue::Open() {
  std::lock_guard lock(mutex_);
  std::string message = store_.Load(queueHost_);
  std::vector<std::uint16_t> cut;
  // Handles are gathered first, because FinishLocked moves and trims events in the store this loop
  // walks through.
  for (const Event& e : store_.Events())
    if (IsRunning(e.Status())) cut.push_back(e.handle);
  for (std::uint16_t handle : cut) FinishLocked(*store_.Find(handle), kAborted);
  if (!cut.empty()) {
    if (!message.empty()) message += "; ";
    message += "queue: event";
    message += cut.size() > 1 ? "s" : "";
    for (std::size_t i = 0; i < cut.size(); ++i) message += (i ? ", " : " ") + std::to_string(cut[i]);
    message += " cut off by the last shutdown, ended as aborted";
  }
  return message;
}

// The result carries either the new event's handle or an error code, both as a Code.
Code EventQueue::Submit(Event event) {
  std::lock_guard lock(mutex_);
  event.handle = store_.NewHandle();
  if (event.handle == 0) return kBoardBusy;
  event.queue = QueueId::kTask;
  event.header.status = kWaiting;
  // Copied out because event is moved from in the next statement.
  const std::uint16_t handle = event.handle;
  return store_.Add(std::move(event)) ? static_cast<Code>(handle) : kAccessDenied;
}

// A finished task moves to the log, while an event of another queue is saved where it is; either
// way the queue it ends up in is trimmed to queueLimit. The caller holds mutex_.
void EventQueue::FinishLocked(Event& event, Code status) {
  event.header.status = status;
  event.finishedAt = clock_.EpochSeconds();
  if (running_ == event.handle) running_ = 0;
  if (receiving_ == event.handle) receiving_ = 0;
  lastFinished_ = event.handle;
  const QueueId queue = event.queue;
  if (queue == QueueId::kTask) {
    store_.MoveTo(event.handle, QueueId::kLog);
    store_.Trim(QueueId::kLog, static_cast<std::size_t>(settings_.queueLimit));
  } else {
    store_.Save(event);
    store_.Trim(queue, static_cast<std::size_t>(settings_.queueLimit));
  }
}

Code EventQueue::AbortCurrent() {
  std::lock_guard lock(mutex_);
  if (!running_ && !receiving_) return kEventNotFound;
  // The list holds copies of both handles, so FinishLocked can zero the members during the loop.
  for (std::uint16_t handle : {receiving_, running_})
    if (Event* e = handle ? store_.Find(handle) : nullptr) FinishLocked(*e, kAborted);
  return kOk;
}

// 0xFFFF as the status matches an event in whatever state it is.
bool EventQueue::Matches(const Event& event, QueueId queue, std::uint16_t status) {
  return event.queue == queue && (status == 0xFFFF || event.Status() == static_cast<Code>(status));
}

// Stores the matching handles under key, so searches with different keys do not disturb one
// another and a new one replaces the old. With 7, 9 and 12 in store order, direction 0 gives 7
// first; direction 1 gives 12, and FindNext then 9 and 7. A bad queue or direction leaves an
// earlier search as it was.
Code EventQueue::FindFirst(std::uint16_t key, std::uint16_t status, std::uint8_t direction, std::uint8_t queue,
                           std::uint16_t& handle) {
  std::lock_guard lock(mutex_);
  handle = 0;
  if (queue > static_cast<std::uint8_t>(QueueId::kLog)) return kBadQueue;
  if (direction > 1) return kBadParameter;
  Search& search = searches_[key];
  search = Search{true, static_cast<QueueId>(queue), status, {}, 0};
  for (const Event& e : store_.Events())
    if (Matches(e, search.queue, status)) search.handles.push_back(e.handle);
  if (direction == 1) std::reverse(search.handles.begin(), search.handles.end());
  // An empty search still counts as started, so FindNext answers kNoMoreEvents rather than
  // kFindNextFirst.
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
    // The position moves on for skipped handles too, so they are not looked at again.
    const std::uint16_t candidate = search.handles[search.next++];
    if (const Event* e = store_.Find(candidate); e && Matches(*e, search.queue, search.status)) {
      handle = candidate;
      return kOk;
    }
  }
  return kNoMoreEvents;
}

// The event on the line; else the one that finished a moment ago; else the
// task that will go next.
const Event* EventQueue::CurrentLocked() {
  for (std::uint16_t handle : {receiving_, running_})
    if (const Event* e = handle ? store_.Find(handle) : nullptr) return e;
  // An event finished at second 10 with lingerSeconds 3 is shown through second 12 and gone at 13.
  if (const Event* e = lastFinished_ ? store_.Find(lastFinished_) : nullptr)
    if (clock_.EpochSeconds() - e->finishedAt < settings_.lingerSeconds) return e;
  const Event* next = nullptr;
  std::int64_t nextDue = 0;
  for (const Event& e : store_.Events()) {
    if (e.queue != QueueId::kTask || e.Status() != kWaiting) continue;
    // A send date that yields no due time counts as 0. On a tie the task that comes first in the
    // store stays chosen.
    const std::int64_t due = DueSeconds(e.header.sendDate, e.header.sendTime).value_or(0);
    if (!next || due < nextDue) {
      next = &e;
      nextDue = due;
    }
  }
  return next;
}

Code EventQueue::CurrentStatus(EventStatusArea& area, std::uint16_t& handle) {
  std::lock_guard lock(mutex_);
  area = EventStatusArea{};
  handle = 0;
  const Event* e = CurrentLocked();
  if (!e) return kNoMoreEvents;
  handle = e->handle;
  area.header = e->header;
  // With no current file in the list, the file part stays cleared.
  if (e->currentFile < static_cast<int>(e->files.size())) area.file = e->files[e->currentFile];
  return kOk;
}

Code EventQueue::MoveReceivedFile(std::uint16_t handle, std::uint16_t fileNumber, const std::string& dosPath,
                                  const pc::ProgramContext* caller) {
  std::lock_guard lock(mutex_);
  Event* e = store_.Find(handle);
  if (!e || e->queue != QueueId::kReceive) return kEventNotFound;
  if (e->Status() == kReceiving) return kAccessDenied;
  if (fileNumber < 1 || fileNumber > e->files.size()) return kBadParameter;
  // File numbers count from 1.
  FileRecord& record = e->files[fileNumber - 1];
  const std::string from = record.path.Str();
  if (from.empty()) return kFileNotFound;  // moved before
  // Looked up without the caller, whose context goes with the path it passed in.
  const HostName source = FindHostName(drives_, nullptr, from);
  if (source.code != kOk || source.isDirectory) return kFileNotFound;
  HostName target = FindHostName(drives_, caller, dosPath);
  if (target.code == kOk && target.isDirectory) {
    // A directory as the target: the file goes into it under its own name.
    const std::string folder = target.dos.back() == '\\' ? target.dos : target.dos + "\\";
    // Moving C:\Q\R1.PCX to D:\IN gives D:\IN\R1.PCX; a path without a backslash is used whole, as
    // npos + 1 is 0.
    target = FindHostName(drives_, nullptr, folder + from.substr(from.rfind('\\') + 1));
  }
  // Checked before the rename, which on some systems would replace an existing file.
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
  // The emptied path marks the file as moved; the record stays, so the numbers of the other files
  // do not shift.
  record.path.Assign("");
  store_.Save(*e);
  return kOk;
}

// Hands out a copy, which the caller can read without the lock while the queue changes.
std::optional<Event> EventQueue::Snapshot(std::uint16_t handle) {
  std::lock_guard lock(mutex_);
  const Event* e = store_.Find(handle);
  return e ? std::optional<Event>(*e) : std::nullopt;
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

}  // namespace cas
