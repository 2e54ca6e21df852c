#pragma once
// The engine's side of the driver's queue: the due task taken and marked
// dialled, a call's progress and end recorded, a received fax's event made
// and its pages stored, under the queue's one lock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cas/driver/event_queue.h"
#include "platform/cas/engine/engine.h"

namespace cas {

class QueueLine : public LineSink {
 public:
  explicit QueueLine(EventQueue& queue) : q_(queue) {}

  std::optional<Job> TakeDueJob(TaskChoice choice = TaskChoice::kAll) override;
  bool Report(std::uint16_t handle, const Progress& progress) override;
  void Finish(std::uint16_t handle, Code status) override;
  void EndTry(std::uint16_t handle, const TryEnd& end) override;
  std::vector<Job> TakeSendsAhead(std::int64_t ahead) override;
  bool KeepLineReference(std::uint16_t handle, const std::string& reference) override;
  std::vector<std::string> LineReferences() override;
  bool StillWanted(std::uint16_t handle) override;
  void LineTrouble(Code code, const std::string& why) override;
  void LineNotice(const std::string& text) override;
  std::uint16_t BeginReceive(const std::string& remoteIdent, const std::string& destinationName,
                             const Caller& caller = {}) override;
  bool StoreReceivedPage(std::uint16_t handle, const std::vector<std::uint8_t>& pcx) override;
  std::filesystem::path LineFolder() const override { return q_.LineFolder(); }
  std::optional<pc::DateTime> ClockTime() const override { return q_.clock_.Now(); }

  // The most pages a received event keeps (its page files' names run out
  // there, as the CAS code for it says).
  static constexpr std::size_t kMostReceivedPages = 1023;
  static constexpr std::int64_t kInboxRetrySeconds = 60;

 private:
  bool JobFiles(const Event& event, Job& job, Code& code) const;
  // A task the fax device does itself, not the line: a scan, a copy.
  static bool LocalTask(const Event& event);
  // The task as the engine takes it; nothing when it ended instead (every
  // page confirmed before, or a document gone).
  std::optional<Job> JobOfLocked(Event event);
  // Received faxes the inbox could not take are written when it takes them:
  // at the first look for work, then once a minute. Outside the lock.
  void RetryInboxWrites();
  void FiledLocked(std::uint16_t handle, const KeptFax& kept);
  std::optional<ReceivedFax> InboxFaxLocked(std::uint16_t handle);
  ReceivedFax FaxOfLocked(const Event& event, const pc::DateTime& receivedAt) const;

  EventQueue& q_;
};

}  // namespace cas
