#pragma once
// The line and the device behind the driver. An engine takes the jobs the
// driver's queue hands it, runs each call and reports what happens; the
// driver keeps those facts in the event's control file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cas/records/codes.h"
#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/page_header.h"
#include "platform/cas/settings/settings.h"
#include "platform/pc/clock.h"

namespace cas {

// How a reception ends whose page had nowhere to go in the queue.
inline constexpr Code kReceivedDataLost = -4;

// A dial string that goes to the fax device itself instead of a line.
bool IsLocalCopy(std::string_view dialString);

// One task as the engine sees it, copied out of the queue.
struct Job {
  std::uint16_t handle = 0;
  std::uint8_t kind = kKindSend;
  std::string dialString;        // the number, or a scan's settings text
  std::string destinationName;
  std::string senderName;        // as the task's control file names the sender
  std::vector<JobFile> files;    // empty for a scan
  // Pages of the documents the remote station confirmed on earlier calls of
  // the task: the call goes on from the page after them (0: from the first).
  int firstPage = 0;
  // For a line that keeps a queue of its own: what it keeps in the event to
  // find the task's call again (LineSink::KeepLineReference), and when the
  // task is to go (machine clock seconds; 0: now).
  std::string lineReference;
  std::int64_t sendAt = 0;
};

// Which tasks the engine takes: all, or only those the fax device does
// itself (scans, copies) when a line that serves the queue sends the rest.
enum class TaskChoice { kAll, kLocal };

// How a try of a task ended, as the line tells it.
struct TryEnd {
  enum class Then {
    kDecide,          // the queue ends the event, or retries it by its retry schedule
    kEnd,             // the event ends, whatever the code: the line made its own tries
    kLineTriesAgain,  // the line tries again itself: the task waits meanwhile, still the line's
    kUntried,         // no call was made (the line could not be used): the task waits
                      // for its next try by the retry schedule, no try counted
  };
  Code code = kCompleted;
  std::string note;  // the line's own words (a server's reason), for the journal
  int calls = 0;     // calls the line made for the task in all; 0: the queue counts them
  Then then = Then::kDecide;

  static TryEnd Of(Code code, std::string note = "") {
    TryEnd end;
    end.code = code;
    end.note = std::move(note);
    return end;
  }
};

// The page of the job's documents its call starts at (0 = the first).
int FirstPageOf(const Job& job);

// A fax that arrives on the line by itself.
struct IncomingFax {
  std::string remoteIdent = "REMOTE FAX";
  std::string destinationName;
  int pages = 1;                 // drawn pages, when there are no files
  std::vector<JobFile> files;    // the documents it sends, as a task's are
  std::string remoteNumber{};      // the caller's number, when it is known
  std::uint32_t ticket = 0;        // the host's name for the call, to follow it
};

// Who called, as far as the line knows, for a received event.
struct Caller {
  std::string number;
  std::uint32_t ticket = 0;
};

// What an event has reached; the driver writes it into the event's header
// and the current file's record.
struct Progress {
  Code status = kDialled;      // kDialled, kSending or kReceiving
  int fileIndex = 0;           // the file being transferred, 0 = the first
  int totalPages = 0;             // of the whole documents
  int pagesDone = 0;              // confirmed by the remote, Job::firstPage included
  std::int32_t fileBytes = 0;  // bytes of the current file transmitted
  int connectSeconds = 0;      // line time since the remote station answered
  std::string remoteIdent;
};

// The queue's side, as an engine uses it. Every call takes the queue's lock
// briefly; none waits for anything.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // The oldest waiting task whose time has come, of those chosen, now
  // marked as dialled; or nothing.
  virtual std::optional<Job> TakeDueJob(TaskChoice choice = TaskChoice::kAll) = 0;
  // False when the event is no longer running (aborted): hang up.
  virtual bool Report(std::uint16_t handle, const Progress& progress) = 0;
  virtual void Finish(std::uint16_t handle, Code status) = 0;
  // A new event in the receive queue, receiving; 0 when none could be made.
  virtual std::uint16_t BeginReceive(const std::string& remoteIdent, const std::string& destinationName,
                                     const Caller& caller = {}) = 0;
  // Stores one received page (PCX bytes) as the event's next file.
  virtual bool StoreReceivedPage(std::uint16_t handle, const std::vector<std::uint8_t>& pcx) = 0;
  // A host folder where the line keeps what remote stations received;
  // empty when there is none.
  virtual std::filesystem::path LineFolder() const { return {}; }
  // The machine's clock, for the page header; the host's local time when
  // the sink has none.
  virtual std::optional<pc::DateTime> ClockTime() const { return std::nullopt; }

  // The queue's side for a line that serves it (FaxLine::Serve).
  // The oldest-first waiting sends the line does not hold yet whose next try
  // has come, a send-later one too when its send time is less than ahead
  // away; each is the line's from now until it ends or waits untried, its
  // status as it was. The engine's TakeDueJob passes them by.
  virtual std::vector<Job> TakeSendsAhead(std::int64_t /*ahead seconds*/) { return {}; }
  // Keeps what the line needs to find the task's call again after a
  // restart (a server's job) in the event, on disk before it returns; false
  // when it could not be written.
  virtual bool KeepLineReference(std::uint16_t /*handle*/, const std::string& /*reference*/) { return false; }
  // The line references of every task still waiting or running.
  virtual std::vector<std::string> LineReferences() { return {}; }
  // Whether the event is still the line's (not cancelled, not ended).
  virtual bool StillWanted(std::uint16_t /*handle*/) { return true; }
  // A try ended, as the line says (Finish is TryEnd's kDecide).
  virtual void EndTry(std::uint16_t handle, const TryEnd& end) { Finish(handle, end.code); }
  // The line cannot be used now (its server is down, refuses the login):
  // code and why, told on the status window and by `rixo queue`; kOk once
  // it can be again.
  virtual void LineTrouble(Code /*code*/, const std::string& /*why*/) {}
  // A line for the DOS screen, from the line.
  virtual void LineNotice(const std::string& /*text*/) {}
};

// Where a scan's page comes from (scan_source.h); SANE unless an engine is
// given another.
class ScanSource;

// The header the sending station prints: its identification and sender
// name, and the sink's clock (the host's when it has none).
PageHeader HeaderOf(const LineSink& sink, const std::string& faxIdentification, const std::string& senderName);

class Engine {
 public:
  virtual ~Engine() = default;
  // The engine works for the sink from now until Stop.
  virtual void Start(LineSink& sink, const DriverSettings& settings) = 0;
  virtual void Stop() = 0;
  // Something changed in the queue (a task submitted, an event aborted).
  virtual void Wake() = 0;
  // Puts a call on the line that will be received when the line is free.
  virtual void Ring(const IncomingFax& fax) = 0;
};

}  // namespace cas
