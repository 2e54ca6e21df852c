#pragma once
// The queues on disk: the driver's copy of each event's control file
// (E<handle>.CTL, header and file records as the caller wrote them, with the
// driver's status, times, pages and bytes) and an index QUEUE.IDX that says
// which queue holds which event, in order, and which handle comes next.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cas/codes.h"
#include "platform/cas/control_file.h"
#include "platform/pc/le.h"

namespace cas {

struct Event {
  std::uint16_t handle = 0;
  QueueId queue = QueueId::kTask;
  ControlHeader header{};
  std::vector<FileRecord> files;
  int currentFile = 0;          // the record function 10h reports
  std::int64_t finishedAt = 0;  // machine clock seconds; 0 while not finished

  Code Status() const { return header.status; }
};

struct IndexHeader {
  char magic[4];                // "CASQ"
  pc::LeU16 version;
  pc::LeU16 nextHandle;
  pc::LeU32 count;
  std::uint8_t reserved[4];
};
static_assert(sizeof(IndexHeader) == 16);

struct IndexEntry {
  pc::LeU16 handle;
  std::uint8_t queue;
  std::uint8_t reserved3;
  pc::LeU16 currentFile;
  std::uint8_t reserved6[2];
  pc::Le<std::int64_t> finishedAt;
};
static_assert(sizeof(IndexEntry) == 16);

inline constexpr std::uint16_t kLastHandle = 0x7FFF;  // handles come back in AX, which must stay positive

class EventStore {
 public:
  // Reads the queue kept in folder; what could not be read is named in the
  // result (empty when all was well). A missing index is an empty queue.
  std::string Load(const std::filesystem::path& folder);

  // Every event, oldest first; each queue is the subsequence of its events.
  std::vector<Event>& Events() { return events_; }
  const std::vector<Event>& Events() const { return events_; }
  Event* Find(std::uint16_t handle);

  // The next free handle, growing and wrapping past 7FFFh to 1; 0 when
  // every handle is held.
  std::uint16_t NewHandle();

  // Adds the event at the end and writes it; false (and nothing added) when
  // it could not be written.
  bool Add(Event event);
  // Writes an event's control file again after a change.
  bool Save(const Event& event);
  // Moves an event to the end of another queue.
  bool MoveTo(std::uint16_t handle, QueueId queue);
  // Drops the oldest events of a queue beyond limit (their control files go;
  // files they name stay where they are).
  void Trim(QueueId queue, std::size_t limit);

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path ControlPath(std::uint16_t handle) const;

 private:
  bool SaveIndex();
  bool ReadEvent(const IndexEntry& entry, Event& event) const;

  std::filesystem::path folder_;
  std::vector<Event> events_;
  std::uint16_t nextHandle_ = 1;
};

// The control file bytes of an event: header then records.
std::vector<std::uint8_t> ControlBytes(const Event& event);

}  // namespace cas
