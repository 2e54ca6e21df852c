#pragma once
// The driver's queues behind one lock: what INT 2Fh asks and changes here,
// and what the engine takes and reports through queue_line.h. Every change is written to disk before
// it is made in memory and before the call that made it returns; a change
// that cannot be written is held, not made, and written as soon as it can
// be. A call's progress (its status, pages and bytes, which only its control
// file keeps) is written with the lock let go, so that the programs' calls,
// a submission above all, never wait for its flushes; the calls that could
// change the same event wait for that write to end.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/cas/records/records.h"
#include "platform/cas/engine/engine.h"
#include "platform/cas/driver/event_store.h"
#include "platform/cas/inbox/inbox.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/settings/settings.h"
#include "platform/dos/drive_map.h"
#include "platform/pc/clock.h"
#include "platform/pc/program.h"

namespace cas {

// Where the queue keeps what it records beside the queue directory.
struct QueueRecords {
  std::filesystem::path journal;  // host path of the journal; empty for none
  CodeTexts codeTexts;            // the words for CAS codes in the journal
};

class EventQueue {
 public:
  // queueDos: the queue directory as a DOS path ending in "\"; queueHost:
  // its host folder.
  // access: the driver's, or a tool's (QueueAccess), which never mends
  // what the last run left and, to look only, writes nothing at all.
  EventQueue(pc::Clock& clock, const dos::DriveMap& drives, const DriverSettings& settings, std::string queueDos,
             std::filesystem::path queueHost, QueueRecords records = {},
             QueueAccess access = QueueAccess::kDriver);

  // Reads the queue. For the driver, sends found running were cut off: they
  // are tried again from the first unconfirmed page while they have tries
  // left; other events found running end as aborted. What is worth telling
  // at boot, or empty.
  std::string Open();
  // Whether the queue was made again from its control files.
  bool Rebuilt();
  // No line can carry sends (why, in one line): a due send stays waiting,
  // told once in the journal (held) and reported by function 10h with the
  // code of a line that cannot be used. Copies on the device and scans go.
  void HoldSends(std::string why);
  // Why sends wait for the line (held, or LineSink::LineTrouble now), or empty.
  std::string LineTrouble();

  // A checked task: its handle (positive) or why it was refused.
  Code Submit(Event event);
  Code AbortCurrent();
  // A task given up: one waiting never starts, one on the line is aborted;
  // either ends in the log queue as aborted (CAS function 08h, task queue).
  Code CancelTask(std::uint16_t handle);
  // key tells callers apart: each process has its own search.
  Code FindFirst(std::uint16_t key, std::uint16_t status, std::uint8_t direction, std::uint8_t queue,
                 std::uint16_t& handle);
  Code FindNext(std::uint16_t key, std::uint16_t& handle);
  Code CurrentStatus(EventStatus& area, std::uint16_t& handle);
  Code MoveReceivedFile(std::uint16_t handle, std::uint16_t fileNumber, const std::string& dosPath,
                        const pc::ProgramContext* caller);

  // Every received fax (not a scan) also goes to the inbox, into folder,
  // when its call ends with pages.
  void KeepReceivedFaxes(std::shared_ptr<const Inbox> inbox, std::filesystem::path folder);

  // For tests and tools: a copy of an event as the queue holds it.
  std::optional<Event> Snapshot(std::uint16_t handle);
  // The event a request id was queued as, while a queue holds it.
  std::optional<Event> FindRequest(std::string_view id);
  std::vector<std::uint16_t> Handles(QueueId queue);
  // Every event, oldest first.
  std::vector<Event> Events();
  // Lines for the DOS screen since the last call (a state that cannot be
  // written, and when it is written after all).
  std::vector<std::string> TakeNotices();
  // The sends that have ended for good since the last call (completed,
  // failed after their last try, cancelled), as written to disk.
  std::vector<Event> TakeDoneSends();
  // Writes what could not be written before, if it can be now (at shutdown).
  void Flush();
  // For tests: how queue files are written.
  void SetWriter(EventStore::Writer writer);

  // The received event a call with this ticket became, once it was answered.
  std::optional<std::uint16_t> AnsweredCall(std::uint32_t ticket);
  // REMOTE\ in the queue directory.
  std::filesystem::path LineFolder() const;

 private:
  // The engine's side (queue_line.h) works on the same events under the
  // same lock.
  friend class QueueLine;

  struct Search {
    bool started = false;
    QueueId queue = QueueId::kTask;
    std::uint16_t status = kAnyStatus;
    std::vector<std::uint16_t> handles;
    std::size_t next = 0;
  };

  // Ends the event, or sets a send whose line failed to wait for its next
  // try (unless the line made its own tries: mayRetry false). outcome
  // kHeld: a received fax ends waiting for the inbox. calls: the line's
  // count of the task's calls, when it keeps one.
  void EndLocked(std::uint16_t handle, Code status, std::string note = "",
                 JournalOutcome outcome = JournalOutcome::kEnded, int calls = 0, bool mayRetry = true);
  // A try of a task the line holds ended without ending the task: it waits
  // for the line to try again, or (untried) for its next try.
  void WaitsLocked(std::uint16_t handle, const TryEnd& end);
  // The event is on the line: dialled, sending or receiving there, or held
  // by a line that serves the queue.
  bool OnTheLineLocked(std::uint16_t handle) const;
  void LineTroubleLocked(Code code, const std::string& why);
  void EndedLocked(Event event, Code status, std::string note, JournalOutcome outcome = JournalOutcome::kEnded);
  // Writes the changed event; false when it could not be, and then it is held
  // to be written later while the queue keeps the event as it was.
  bool CommitLocked(const Event& changed);
  // The same, for the engine's progress: with the lock let go while the
  // control file is written, when the index does not change.
  bool CommitOutsideLocked(std::unique_lock<std::mutex>& lock, const Event& changed);
  void WrittenLocked(const Event& changed);
  bool UnwrittenLocked(const Event& changed);
  // The lock, once no write made outside it is under way.
  std::unique_lock<std::mutex> Quiet();
  // Tries again what could not be written: held events, journal lines.
  void RetryUnsavedLocked();
  void JournalLocked(const Event& event, JournalOutcome outcome, Code code, std::string note = "");
  void RestoreFromJournalLocked();
  void NoteDoneLocked(const Event& event);
  bool HeldForLineLocked(const Event& event);
  void RecoverCutOffLocked(std::string& message);
  bool Retryable(const Event& event, Code status) const;
  // What function 10h reports, and so the status window shows.
  const Event* CurrentLocked();
  void NoteEndedLocked(std::uint16_t handle);
  static bool Matches(const Event& event, QueueId queue, std::uint16_t status);

  std::mutex mutex_;
  std::condition_variable quiet_;
  bool writing_ = false;  // a change is being written outside the lock
  pc::Clock& clock_;
  const dos::DriveMap& drives_;
  DriverSettings settings_;
  std::string queueDos_;
  std::filesystem::path queueHost_;
  QueueRecords records_;
  QueueAccess access_;
  EventStore store_;
  std::uint16_t running_ = 0;    // the task on the line
  std::uint16_t receiving_ = 0;  // the received event being written
  // Sends a line that serves the queue holds (an office fax server's jobs),
  // waiting there or on one of its lines.
  std::set<std::uint16_t> held_;
  Code troubleCode_ = kOk;       // why the line cannot be used now, when not kOk
  std::string troubleWhy_;
  // The event whose try ended last, and when: the line's newest result.
  std::uint16_t lastEnded_ = 0;
  std::int64_t lastEndedAt_ = 0;
  bool receivingScan_ = false;   // the received event is a scan's page
  pc::DateTime receivedAt_;
  std::shared_ptr<const Inbox> inbox_;
  std::filesystem::path inboxFolder_;
  std::int64_t nextInboxTry_ = 0;        // machine clock seconds
  std::set<std::uint16_t> overflowed_;   // received events that refused a page past the most
  std::map<std::uint32_t, std::uint16_t> answered_;  // ticket -> received event
  std::map<std::uint16_t, std::vector<std::string>> inboxFiles_;  // for the event's journal line
  std::map<std::uint16_t, Search> searches_;
  std::map<std::uint16_t, Event> unsaved_;   // states written to no disk yet
  std::set<std::uint16_t> unwritable_;       // events whose last write failed, told once
  std::deque<JournalEntry> unjournalled_;    // lines the journal could not take yet
  std::vector<std::string> notices_;
  std::vector<Event> done_;                  // sends ended for good, not yet told
  std::string lineTrouble_;                  // why sends are held; empty when there is a line
  std::set<std::uint16_t> heldForLine_;      // due sends held for it, told in the journal
};

}  // namespace cas
