#pragma once
// The driver's queues behind one lock: what INT 2Fh asks and changes, and
// what the engine takes and reports. Every change is written to disk before
// the lock is let go.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cas/control_file.h"
#include "platform/cas/engine.h"
#include "platform/cas/event_store.h"
#include "platform/cas/inbox.h"
#include "platform/cas/settings.h"
#include "platform/dos/drive_map.h"
#include "platform/pc/clock.h"
#include "platform/pc/program.h"

namespace cas {

class EventQueue : public LineSink {
 public:
  // queueDos: the queue directory as a DOS path ending in "\"; queueHost:
  // its host folder.
  EventQueue(pc::Clock& clock, const dos::DriveMap& drives, const DriverSettings& settings, std::string queueDos,
             std::filesystem::path queueHost);

  // Reads the queue; events found running were cut off and end as aborted.
  // What is worth telling at boot, or empty.
  std::string Open();

  // A checked task: its handle (positive) or why it was refused.
  Code Submit(Event event);
  Code AbortCurrent();
  // key tells callers apart: each process has its own search.
  Code FindFirst(std::uint16_t key, std::uint16_t status, std::uint8_t direction, std::uint8_t queue,
                 std::uint16_t& handle);
  Code FindNext(std::uint16_t key, std::uint16_t& handle);
  Code CurrentStatus(EventStatusArea& area, std::uint16_t& handle);
  Code MoveReceivedFile(std::uint16_t handle, std::uint16_t fileNumber, const std::string& dosPath,
                        const pc::ProgramContext* caller);

  // Every received fax (not a scan) also goes to the inbox, into folder,
  // when its call ends with pages.
  void KeepReceivedFaxes(std::shared_ptr<const Inbox> inbox, std::filesystem::path folder);

  // For tests and tools: a copy of an event as the queue holds it.
  std::optional<Event> Snapshot(std::uint16_t handle);
  std::vector<std::uint16_t> Handles(QueueId queue);

  std::optional<Job> TakeDueJob() override;
  bool Report(std::uint16_t handle, const Progress& progress) override;
  void Finish(std::uint16_t handle, Code status) override;
  std::uint16_t BeginReceive(const std::string& remoteIdent, const std::string& destinationName,
                             const Caller& caller = {}) override;
  // The received event a call with this ticket became, once it was answered.
  std::optional<std::uint16_t> AnsweredCall(std::uint32_t ticket);
  bool StoreReceivedPage(std::uint16_t handle, const std::vector<std::uint8_t>& pcx) override;
  // REMOTE\ in the queue directory.
  std::filesystem::path LineFolder() const override;

 private:
  struct Search {
    bool started = false;
    QueueId queue = QueueId::kTask;
    std::uint16_t status = 0xFFFF;
    std::vector<std::uint16_t> handles;
    std::size_t next = 0;
  };

  void FinishLocked(Event& event, Code status);
  std::optional<ReceivedFax> InboxFaxLocked(std::uint16_t handle);
  const Event* CurrentLocked();
  static bool Matches(const Event& event, QueueId queue, std::uint16_t status);
  bool JobFiles(const Event& event, Job& job, Code& code) const;

  std::mutex mutex_;
  pc::Clock& clock_;
  const dos::DriveMap& drives_;
  DriverSettings settings_;
  std::string queueDos_;
  std::filesystem::path queueHost_;
  EventStore store_;
  std::uint16_t running_ = 0;    // the task on the line
  std::uint16_t receiving_ = 0;  // the received event being written
  std::uint16_t lastFinished_ = 0;
  bool receivingScan_ = false;   // the received event is a scan's page
  pc::DateTime receivedAt_;
  std::shared_ptr<const Inbox> inbox_;
  std::filesystem::path inboxFolder_;
  std::map<std::uint32_t, std::uint16_t> answered_;  // ticket -> received event
  std::map<std::uint16_t, Search> searches_;
};

}  // namespace cas
