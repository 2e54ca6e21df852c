/*
 * Carries tasks and received faxes through their states while the engine works on them. A due task
 * becomes a job and is marked dialled, or several sends are held for a serving line; Report then
 * records progress, and EndTry closes the try or leaves the task waiting again. For an incoming
 * fax, BeginReceive makes the event, StoreReceivedPage adds its pages and EndTry hands them to the
 * inbox. Stored events, unsaved states and held handles live in the EventQueue, under its lock,
 * which the methods ending in Locked expect to be held already.
 */
#include "platform/cas/driver/queue_line.h"

#include <algorithm>
#include <cstdio>

#include "platform/cas/driver/dos_names.h"
#include "platform/cas/driver/packed_time.h"
#include "platform/pc/dos_date.h"
#include "platform/host/durable_file.h"

namespace cas {

namespace {

// A page's two characters in its file's 8.3 name: 01-99, then A0-ZZ (each
// letter followed by a digit or a letter), which reach past the most pages
// an event keeps.
std::string PageCode(std::size_t page) {
  // Page 7 gives 07, page 100 gives A0, page 135 AZ and page 136 B0. The last code, ZZ, is page
  // 1035, so the limit of 1023 (ZN) fits.
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (page < 100) return {kDigits[page / 10], kDigits[page % 10]};
  const std::size_t past = page - 100;
  return {static_cast<char>('A' + past / 36), kDigits[past % 36]};
}

}  // namespace

bool QueueLine::JobFiles(const Event& event, Job& job, Code& code) const {
  if (event.header.kind == kKindScan) return true;
  for (const FileTransferRecord& record : event.files) {
    const HostName name = FindHostName(q_.drives_, nullptr, record.path.Str());
    if (name.code != kOk || name.isDirectory) {
      code = name.code != kOk ? name.code : kFileNotFound;
      return false;
    }
    job.files.push_back({name.host, record.fileType});
  }
  return true;
}

bool QueueLine::LocalTask(const Event& e) { return e.header.kind == kKindScan || IsLocalCopy(e.header.dialString.Str()); }

std::optional<Job> QueueLine::JobOfLocked(Event e) {
  // The event comes in by value because q_.EndedLocked may take it over. Confirmed pages are
  // looked at before the documents, so a fax that went through in full ends as completed even when
  // its files are gone.
  Job job;
  job.handle = e.handle;
  job.kind = e.header.kind;
  job.dialString = e.header.dialString.Str();
  job.destinationName = e.header.destinationName.Str();
  job.senderName = e.header.senderName.Str();
  job.firstPage = std::max<int>(e.header.pagesDone, 0);
  job.lineReference = e.header.lineReference.Str();
  if (e.AllPagesConfirmed()) {
    // Every page went through on earlier calls; only their end was lost.
    q_.EndedLocked(std::move(e), kCompleted, "");
    return std::nullopt;
  }
  Code code = kOk;
  if (!JobFiles(e, job, code)) {
    // A document that went away while the task waited.
    q_.EndedLocked(std::move(e), code, "");
    return std::nullopt;
  }
  return job;
}

std::optional<Job> QueueLine::TakeDueJob(TaskChoice choice) {
  // RetryInboxWrites takes the lock by itself and writes files without it, so it runs before the
  // lock is taken here.
  RetryInboxWrites();
  auto lock = q_.Quiet();
  q_.RetryUnsavedLocked();
  if (q_.running_ || q_.receiving_) return std::nullopt;
  const std::int64_t now = q_.clock_.EpochSeconds();
  // Handles are gathered first because JobOfLocked may end an event, which can change the list the
  // loop would be walking. A task with an unsaved state or held by a serving line is passed over,
  // and a due time that is not known counts as 0, long past.
  std::vector<std::uint16_t> due;
  for (const Event& e : q_.store_.Events())
    if (e.queue == QueueId::kTask && e.Status() == kWaiting && !q_.unsaved_.contains(e.handle) &&
        !q_.held_.contains(e.handle) && (choice == TaskChoice::kAll || LocalTask(e)) && e.DueAt().value_or(0) <= now)
      due.push_back(e.handle);
  for (std::uint16_t handle : due) {
    Event e = *q_.store_.Find(handle);
    std::optional<Job> job = JobOfLocked(e);
    if (!job || q_.HeldForLineLocked(e)) continue;
    e.header.status = kDialled;
    e.currentFile = 0;
    ++e.tries;
    // A call whose start cannot be recorded is not made: after a crash it
    // would not be known to have been.
    if (!q_.CommitLocked(e)) {
      // The dialled state must not be written later for a call that was never made; the task goes
      // on waiting.
      q_.unsaved_.erase(e.handle);
      return std::nullopt;
    }
    q_.running_ = e.handle;
    return job;
  }
  return std::nullopt;
}

std::vector<Job> QueueLine::TakeSendsAhead(std::int64_t ahead) {
  RetryInboxWrites();
  auto lock = q_.Quiet();
  q_.RetryUnsavedLocked();
  const std::int64_t now = q_.clock_.EpochSeconds();
  std::vector<std::uint16_t> taken;
  // Unlike TakeDueJob, this takes several sends at once and does not look whether a call is
  // running. With now 1000 and ahead 600, a send due at 1500 is taken early, but a retry set for
  // 1500 is left until the clock gets there.
  for (const Event& e : q_.store_.Events())
    if (e.IsSend() && e.Status() == kWaiting && !q_.unsaved_.contains(e.handle) && !q_.held_.contains(e.handle) &&
        !LocalTask(e) && (e.retryAt != 0 ? e.retryAt <= now : e.DueAt().value_or(0) <= now + ahead))
      taken.push_back(e.handle);
  std::vector<Job> jobs;
  for (std::uint16_t handle : taken) {
    const Event e = *q_.store_.Find(handle);
    const std::int64_t due = e.retryAt != 0 ? 0 : e.DueAt().value_or(0);
    std::optional<Job> job = JobOfLocked(e);
    if (!job) continue;
    // The send due at 1500 goes out with sendAt 1500; one that is due already, or a retry, gets 0.
    job->sendAt = due > now ? due : 0;
    // Held tasks are skipped by both methods that take jobs, so none is handed out twice.
    q_.held_.insert(handle);
    jobs.push_back(std::move(*job));
  }
  return jobs;
}

bool QueueLine::KeepLineReference(std::uint16_t handle, const std::string& reference) {
  auto lock = q_.Quiet();
  q_.RetryUnsavedLocked();
  if (!q_.held_.contains(handle) && handle != q_.running_) return false;
  const Event* found = q_.store_.Find(handle);
  if (!found) return false;
  // An unsaved state is newer than the stored one; starting from the stored event would lose what
  // it holds.
  Event e = q_.unsaved_.contains(handle) ? q_.unsaved_[handle] : *found;
  e.header.lineReference.Assign(reference);
  return q_.CommitLocked(e);
}

std::vector<std::string> QueueLine::LineReferences() {
  std::lock_guard lock(q_.mutex_);
  std::vector<std::string> references;
  for (const Event& e : q_.store_.Events()) {
    const Event& latest = q_.unsaved_.contains(e.handle) ? q_.unsaved_.at(e.handle) : e;
    if (latest.queue == QueueId::kTask && (latest.Status() == kWaiting || IsRunning(latest.Status())))
      if (std::string reference = latest.header.lineReference.Str(); !reference.empty())
        references.push_back(std::move(reference));
  }
  return references;
}

bool QueueLine::StillWanted(std::uint16_t handle) {
  std::lock_guard lock(q_.mutex_);
  return q_.OnTheLineLocked(handle);
}

void QueueLine::LineTrouble(Code code, const std::string& why) {
  std::lock_guard lock(q_.mutex_);
  q_.LineTroubleLocked(code, why);
}

void QueueLine::LineNotice(const std::string& text) {
  std::lock_guard lock(q_.mutex_);
  q_.notices_.push_back("CAS: " + text);
}

bool QueueLine::Report(std::uint16_t handle, const Progress& p) {
  auto lock = q_.Quiet();
  q_.RetryUnsavedLocked();
  if (!q_.OnTheLineLocked(handle)) return false;
  const Event* found = q_.store_.Find(handle);
  if (!found) return false;
  Event e = *found;
  ControlFileHeader& h = e.header;
  // When an earlier call confirmed 3 pages and this one reports 1, a send keeps 3; any other event
  // takes the new number.
  const int confirmedBefore = h.pagesDone;
  h.status = p.status;
  // At 3725 seconds the header holds 62 minutes and 5 seconds; past 255 minutes the one-byte field
  // stays at its highest value.
  h.connectSeconds = static_cast<std::uint8_t>(p.connectSeconds % 60);
  h.connectMinutes = static_cast<std::uint8_t>(std::min(p.connectSeconds / 60, 255));
  h.totalPages = static_cast<std::int16_t>(p.totalPages);
  // Pages confirmed on an earlier call of a send stay confirmed.
  h.pagesDone = static_cast<std::int16_t>(e.IsSend() ? std::max(p.pagesDone, confirmedBefore) : p.pagesDone);
  if (!p.remoteIdent.empty()) h.remoteIdent.Assign(p.remoteIdent);
  if (p.fileIndex >= 0 && p.fileIndex < static_cast<int>(e.files.size())) {
    e.currentFile = p.fileIndex;
    if (h.kind != kKindScan) e.files[p.fileIndex].bytesTransmitted = p.fileBytes;
  }
  if (q_.CommitOutsideLocked(lock, e)) return true;
  // A job on a serving line's own queue goes on there whatever we write:
  // the state is held, and written at the next chance.
  if (q_.held_.contains(handle)) return true;
  // What the call has reached cannot be recorded, so the call goes no
  // further: the line hangs up, and the task, once written, is tried again
  // from the pages it has on record.
  if (handle == q_.running_ && e.IsSend()) {
    // The line is freed and the task set back to waiting. Its state goes among the unsaved ones,
    // and both methods that take jobs pass over it until it has been written.
    q_.running_ = 0;
    e.header.status = kWaiting;
    q_.unsaved_[handle] = e;
    q_.NoteEndedLocked(handle);
  } else {
    q_.EndLocked(handle, kAborted);
  }
  return false;
}

void QueueLine::Finish(std::uint16_t handle, Code status) { EndTry(handle, TryEnd::Of(status)); }

void QueueLine::EndTry(std::uint16_t handle, const TryEnd& end) {
  if (end.then == TryEnd::Then::kLineTriesAgain || end.then == TryEnd::Then::kUntried) {
    auto lock = q_.Quiet();
    return q_.WaitsLocked(handle, end);
  }
  Code status = end.code;
  const bool mayRetry = end.then == TryEnd::Then::kDecide;
  std::optional<ReceivedFax> fax;
  {
    // The fax is copied out under the lock, since the event may change or go while the inbox
    // writes.
    auto lock = q_.Quiet();
    fax = InboxFaxLocked(handle);
  }
  // Written outside the lock: the programs' status calls do not wait for it.
  const KeptFax kept = fax ? q_.inbox_->Keep(*fax, q_.inboxFolder_) : KeptFax{};
  auto lock = q_.Quiet();
  for (const std::filesystem::path& file : kept.files) q_.inboxFiles_[handle].push_back(file.string());
  std::string note = end.note;
  const auto also = [&](const std::string& more) { return note.empty() ? more : note + "; " + more; };
  // A page past the limit was refused in StoreReceivedPage; that outcome replaces whatever code
  // the call ended with.
  if (q_.overflowed_.erase(handle)) {
    status = kTooManyPages;
    note = also(std::to_string(QueueLine::kMostReceivedPages) + " pages kept; the rest of the fax was refused");
  }
  // Asked after the inbox write, because the event may have left the line while the lock was free.
  if (!q_.OnTheLineLocked(handle)) return;
  if (!fax || kept.error.empty()) return q_.EndLocked(handle, status, note, JournalOutcome::kEnded, end.calls, mayRetry);
  const std::string number = std::to_string(handle);
  // With a lasting error another try would not help, so the fax ends now. Otherwise it is held,
  // and RetryInboxWrites takes it up no sooner than 60 seconds later.
  if (kept.lasting) {
    q_.notices_.push_back("CAS: received fax " + number + " not in the inbox: " + kept.error);
    return q_.EndLocked(handle, status, also("not in the inbox: " + kept.error));
  }
  // The pages stay in the queue until the inbox takes them.
  q_.notices_.push_back("CAS: received fax " + number + " not in the inbox yet: " + kept.error +
                     "; kept in the queue and written there when it can be");
  q_.nextInboxTry_ = q_.clock_.EpochSeconds() + QueueLine::kInboxRetrySeconds;
  q_.EndLocked(handle, status, also("not in the inbox yet: " + kept.error), JournalOutcome::kHeld);
}

void QueueLine::RetryInboxWrites() {
  std::vector<ReceivedFax> waiting;
  {
    std::lock_guard lock(q_.mutex_);
    if (!q_.inbox_ || q_.inboxFolder_.empty() || q_.access_ != QueueAccess::kDriver) return;
    const std::int64_t now = q_.clock_.EpochSeconds();
    if (now < q_.nextInboxTry_) return;
    // A fax still coming in is left to EndTry. The others take their time of receipt from the
    // event's packed stamp, which DOS keeps in steps of two seconds.
    for (const Event& e : q_.store_.Events())
      if (e.queue == QueueId::kReceive && e.header.inboxPending && e.handle != q_.receiving_)
        waiting.push_back(FaxOfLocked(e, pc::DosStamp{e.header.sendTime, e.header.sendDate}.Unpack()));
    if (waiting.empty()) return;
    // Set before any writing, so the next round waits its 60 seconds however this one turns out.
    q_.nextInboxTry_ = now + QueueLine::kInboxRetrySeconds;
  }
  for (const ReceivedFax& fax : waiting) {
    const KeptFax kept = q_.inbox_->Keep(fax, q_.inboxFolder_);
    auto lock = q_.Quiet();
    FiledLocked(fax.handle, kept);
    // The folder that could not take one will not take the next either.
    if (!kept.error.empty() && !kept.lasting) return;
  }
}

// A held fax that the inbox took at last, or that it never can: the line
// that ends it is journalled now, naming its files.
void QueueLine::FiledLocked(std::uint16_t handle, const KeptFax& kept) {
  const Event* found = q_.store_.Find(handle);
  // The event may have gone, or been filed already, while the lock was free; an error that may
  // pass leaves the fax pending for the next round.
  if (!found || !found->header.inboxPending || (!kept.error.empty() && !kept.lasting)) return;
  Event e = q_.unsaved_.contains(handle) ? q_.unsaved_[handle] : *found;
  e.header.inboxPending = 0;
  const std::string number = std::to_string(handle);
  for (const std::filesystem::path& file : kept.files) q_.inboxFiles_[handle].push_back(file.string());
  if (kept.error.empty()) {
    q_.notices_.push_back("CAS: received fax " + number + " written to the inbox at last");
    q_.JournalLocked(e, JournalOutcome::kEnded, e.Status(), "in the inbox at last");
  } else {
    q_.notices_.push_back("CAS: received fax " + number + " not in the inbox: " + kept.error);
    q_.JournalLocked(e, JournalOutcome::kEnded, e.Status(), "not in the inbox: " + kept.error);
  }
  q_.CommitLocked(e);
}

std::optional<ReceivedFax> QueueLine::InboxFaxLocked(std::uint16_t handle) {
  // Only the fax coming in at this moment qualifies; pages that belong to a running scan do not go
  // to the inbox, and handle 0 would match an idle receiving_.
  if (!q_.inbox_ || q_.inboxFolder_.empty() || handle == 0 || handle != q_.receiving_ || q_.receivingScan_) return std::nullopt;
  const Event* e = q_.store_.Find(handle);
  if (!e || e->files.empty()) return std::nullopt;
  return FaxOfLocked(*e, q_.receivedAt_);
}

ReceivedFax QueueLine::FaxOfLocked(const Event& e, const pc::DateTime& receivedAt) const {
  ReceivedFax fax;
  fax.handle = e.handle;
  fax.receivedAt = receivedAt;
  fax.remoteIdent = e.header.remoteIdent.Str();
  fax.remoteNumber = e.header.dialString.Str();
  fax.pagesSent = e.header.totalPages;
  for (const FileTransferRecord& record : e.files) fax.pages.push_back(FindHostName(q_.drives_, nullptr, record.path.Str()).host);
  return fax;
}

std::uint16_t QueueLine::BeginReceive(const std::string& remoteIdent, const std::string& destinationName,
                                       const Caller& caller) {
  auto lock = q_.Quiet();
  if (q_.receiving_) return 0;
  Event e;
  e.handle = q_.store_.NewHandle();
  if (e.handle == 0) return 0;
  e.queue = QueueId::kReceive;
  e.tries = 1;
  const pc::DateTime now = q_.clock_.Now();
  ControlFileHeader& h = e.header;
  h.kind = kKindReceived;
  h.status = kReceiving;
  const pc::DosStamp stamp = pc::DosStamp::Of(now);
  h.sendDate = stamp.date;
  h.sendTime = stamp.time;
  h.firstRecord = sizeof(ControlFileHeader);
  h.remoteIdent.Assign(remoteIdent);
  h.destinationName.Assign(destinationName);
  h.senderName.Assign(remoteIdent);
  h.dialString.Assign(caller.number);
  const std::uint16_t handle = e.handle;
  if (!q_.store_.Add(std::move(e))) return 0;
  q_.receiving_ = handle;
  q_.receivedAt_ = now;
  const Event* task = q_.running_ ? q_.store_.Find(q_.running_) : nullptr;
  // A receive that begins while a scan task runs carries that scan's pages, so InboxFaxLocked
  // keeps it out of the inbox.
  q_.receivingScan_ = task && task->header.kind == kKindScan;
  if (caller.ticket) q_.answered_[caller.ticket] = handle;
  return handle;
}

bool QueueLine::StoreReceivedPage(std::uint16_t handle, const std::vector<std::uint8_t>& pcx) {
  auto lock = q_.Quiet();
  if (handle == 0 || handle != q_.receiving_) return false;
  Event* e = q_.store_.Find(handle);
  if (!e) return false;
  // Page 1023 is the last one kept; the next sets the mark that EndTry turns into kTooManyPages.
  if (e->files.size() >= QueueLine::kMostReceivedPages) {
    // Not cut off without a word: the call ends, and the event says how
    // much it kept (Finish).
    q_.overflowed_.insert(handle);
    return false;
  }
  // A page left unmoved by an event the queue has since let go may hold the
  // name a reused handle would give; it stays, and this page takes another.
  char name[32] = {};
  HostName page;
  // Handle 42 and page 1 give R0004201.PCX: one letter, five digits and two characters fill the
  // eight a DOS name has. If that name is taken, S is tried next, and so on up to Z.
  for (char letter = 'R'; letter <= 'Z'; ++letter) {
    std::snprintf(name, sizeof name, "%c%05u%s.PCX", letter, static_cast<unsigned>(handle),
                  PageCode(e->files.size() + 1).c_str());
    page = FindHostName(q_.drives_, nullptr, q_.queueDos_ + name);
    if (page.code != kOk) break;
  }
  if (!page.creatable) return false;
  // The file is written before the event names it, so the stored record has a page behind it; when
  // the event cannot be saved, the file is removed again.
  if (!host::WriteWhole(page.host, pcx.data(), pcx.size())) return false;
  FileTransferRecord record{};
  record.fileType = 1;
  record.bytesTransmitted = static_cast<std::int32_t>(pcx.size());
  record.path.Assign(q_.queueDos_ + name);
  Event changed = *e;
  changed.files.push_back(record);
  changed.header.fileCount = static_cast<std::uint16_t>(changed.files.size());
  changed.currentFile = static_cast<int>(changed.files.size()) - 1;
  if (q_.store_.Save(changed)) return true;
  std::error_code ec;
  std::filesystem::remove(page.host, ec);
  return false;
}

}  // namespace cas
