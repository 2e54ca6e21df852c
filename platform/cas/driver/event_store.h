#pragma once
// The queues on disk: the driver's copy of each event's control file
// (E<handle>.CTL, header and file records as the caller wrote them, with the
// driver's status, times, pages and bytes) and an index QUEUE.IDX that says
// which queue holds which event, in order, and which handle comes next.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/cas/records/codes.h"
#include "platform/cas/records/records.h"
#include "platform/pc/le.h"
#include "platform/host/durable_file.h"

namespace cas {

// The request id a caller gave the hand-over that made the event (`rixo
// handover --id`), with the words it was answered with: a caller that asks
// again with the same id gets the same answer, and nothing is queued twice.
struct RequestTag {
  std::string id;
  std::string document;
  std::string destination;
  bool operator==(const RequestTag&) const = default;
};

struct Event {
  std::uint16_t handle = 0;
  QueueId queue = QueueId::kTask;
  ControlFileHeader header{};
  std::vector<FileTransferRecord> files;
  int currentFile = 0;          // the record function 10h reports
  std::int64_t finishedAt = 0;  // machine clock seconds; 0 while not finished
  int tries = 0;                // calls started for a send task so far
  std::int64_t retryAt = 0;     // machine clock seconds of the next try; 0: the task's send time
  std::optional<RequestTag> request;  // kept in E<handle>.REQ beside the control file

  Code Status() const { return header.status; }
  bool IsSend() const { return queue == QueueId::kTask && header.kind == kKindSend; }
  // A send whose remote station confirmed every page, on this call or before.
  bool AllPagesConfirmed() const { return IsSend() && header.totalPages > 0 && header.pagesDone >= header.totalPages; }
  // Machine clock seconds at which a waiting task is due: its next try, or
  // its send time (the far past for "now"; nothing for a date no calendar has).
  std::optional<std::int64_t> DueAt() const;
};

struct IndexHeader {
  char magic[4];                // "CASQ"
  pc::LeU16 version;
  pc::LeU16 nextHandle;
  pc::LeU32 count;
  pc::LeU32 checksum;           // version 3: CRC-32 of the whole index with this field zero
};
static_assert(sizeof(IndexHeader) == 16);

// Version 1 entries are the first 16 bytes of these; version 2 adds the
// tries and the next try's time; version 3 the header's checksum.
struct IndexEntry {
  pc::LeU16 handle;
  std::uint8_t queue;
  std::uint8_t tries;
  pc::LeU16 currentFile;
  std::uint8_t reserved6[2];
  pc::Le<std::int64_t> finishedAt;
  pc::Le<std::int64_t> retryAt;
  std::uint8_t reserved24[8];
};
static_assert(sizeof(IndexEntry) == 32);
inline constexpr std::size_t kIndexEntryV1Size = 16;

// E<handle>.REQ: an event's request tag, written with the event and gone
// with its control file. The control file and the index keep their layouts.
struct RequestRecord {
  char magic[4];  // "CASR"
  pc::LeU16 version;
  std::uint8_t reserved[10];
  ZText<80> id;
  ZText<256> document;
  ZText<256> destination;
};
static_assert(sizeof(RequestRecord) == 608);

inline constexpr std::uint16_t kLastHandle = 0x7FFF;

// Who opens a queue folder: the driver, which owns it for its run and mends
// at boot what the last run left; a tool beside no driver that changes only
// the events it is asked to (`rixo cancel`); or one that only looks and
// writes no file (`rixo queue`).
enum class QueueAccess { kDriver, kChange, kLook };  // handles come back in AX, which must stay positive

class EventStore {
 public:
  // How a queue file is written whole (through a temporary name, or in
  // place when its name is new, unless a test says otherwise): false when
  // it could not be. The folder is flushed after the files of a change.
  using Writer = std::function<bool(const std::filesystem::path&, std::span<const std::uint8_t>)>;
  void SetWriter(Writer writer) { writer_ = std::move(writer); }

  // Reads the queue kept in folder; what could not be read is named in the
  // result (empty when all was well). An index that is missing or damaged
  // is made again from the control files in the folder (the damaged one
  // kept as QUEUE.BAD); readOnly changes no file, and then the queue is
  // made again in memory only.
  std::string Load(const std::filesystem::path& folder, bool readOnly = false);
  // Whether Load made the queue from its control files: the index's tries,
  // next tries, end times and order are not known then.
  bool Rebuilt() const { return rebuilt_; }

  // Every event, oldest first; each queue is the subsequence of its events.
  std::vector<Event>& Events() { return events_; }
  const std::vector<Event>& Events() const { return events_; }
  Event* Find(std::uint16_t handle);

  // The next free handle, growing and wrapping past 7FFFh to 1; 0 when
  // every handle is held. A handle whose control file is on disk is held,
  // whether the index names it or not.
  std::uint16_t NewHandle();

  // Each change is written first and only then made in memory: false, and
  // the queue in memory as it was, when it could not be written.
  // Adds the event at the end.
  bool Add(Event event);
  // Replaces the event of the same handle; one that changed queues goes to
  // the end of its new queue.
  bool Save(const Event& event);
  // What the index keeps of the event is the same in both.
  static bool SameIndexEntry(const Event& a, const Event& b);
  // A change the index does not see (SameIndexEntry) in the control file
  // alone, written and flushed without touching the store in memory: it
  // may run while other events are added or saved. False when it could not
  // be written; the file then holds before's bytes. Replace then makes the
  // change in memory.
  bool WriteControl(const Event& before, const Event& after) const;
  void Replace(const Event& event);
  // Drops the oldest events of a queue beyond limit (their control files go;
  // files they name stay where they are); a received fax that waits for the
  // inbox is neither dropped nor counted.
  bool Trim(QueueId queue, std::size_t limit);
  // After a change that could not be written: whether the disk of the
  // queue folder has no room left (a write that failed for another reason,
  // a read-only folder, gives false).
  bool DiskFull() const;
  // Writes the index as the queue in memory stands: after a rebuild's
  // events were given back what their journal says.
  bool WriteIndex() { return SaveIndex(events_); }

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path ControlPath(std::uint16_t handle) const;
  std::filesystem::path RequestPath(std::uint16_t handle) const;

 private:
  bool Commit(std::initializer_list<host::WholeFile> files) const;
  void PutBack(const Event& before, const Event& after) const;
  std::vector<std::uint8_t> IndexBytes(const std::vector<Event>& events) const;
  bool SaveIndex(const std::vector<Event>& events);
  bool SaveWith(const Event& event, const std::vector<Event>& events);
  bool ReadEvent(const IndexEntry& entry, Event& event) const;
  void ReadRequest(Event& event) const;
  std::string Rebuild(const std::string& why, bool readOnly);

  std::filesystem::path folder_;
  std::vector<Event> events_;
  std::uint16_t nextHandle_ = 1;
  bool rebuilt_ = false;
  Writer writer_;
};

// The control file bytes of an event: header then records.
std::vector<std::uint8_t> ControlBytes(const Event& event);

}  // namespace cas
