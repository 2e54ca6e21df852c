#include "platform/cas/driver/event_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/cas/driver/dos_names.h"
#include "platform/cas/driver/packed_time.h"

namespace cas {

namespace {

constexpr char kMagic[4] = {'C', 'A', 'S', 'Q'};
constexpr std::uint16_t kVersion = 2;
constexpr const char* kIndexName = "QUEUE.IDX";

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file, bool& ok) {
  std::ifstream in(file, std::ios::binary);
  ok = static_cast<bool>(in);
  return ok ? std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}) : std::vector<std::uint8_t>{};
}

std::uint16_t After(std::uint16_t handle) { return handle >= kLastHandle ? 1 : static_cast<std::uint16_t>(handle + 1); }

}  // namespace

std::optional<std::int64_t> Event::DueAt() const {
  if (retryAt != 0) return retryAt;
  return DueSeconds(header.sendDate, header.sendTime);
}

std::vector<std::uint8_t> ControlBytes(const Event& event) {
  std::vector<std::uint8_t> bytes(sizeof(ControlFileHeader) + sizeof(FileTransferRecord) * event.files.size());
  std::memcpy(bytes.data(), &event.header, sizeof(ControlFileHeader));
  if (!event.files.empty())
    std::memcpy(bytes.data() + sizeof(ControlFileHeader), event.files.data(), sizeof(FileTransferRecord) * event.files.size());
  return bytes;
}

std::filesystem::path EventStore::ControlPath(std::uint16_t handle) const {
  char name[16];
  std::snprintf(name, sizeof name, "E%05u.CTL", static_cast<unsigned>(handle));
  return folder_ / name;
}

Event* EventStore::Find(std::uint16_t handle) {
  const auto it = std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return e.handle == handle; });
  return it == events_.end() ? nullptr : &*it;
}

bool EventStore::ReadEvent(const IndexEntry& entry, Event& event) const {
  bool ok = false;
  const std::vector<std::uint8_t> bytes = ReadAll(ControlPath(entry.handle), ok);
  if (!ok || bytes.size() < sizeof(ControlFileHeader)) return false;
  std::memcpy(&event.header, bytes.data(), sizeof(ControlFileHeader));
  const std::size_t count = event.header.fileCount;
  if (bytes.size() != sizeof(ControlFileHeader) + count * sizeof(FileTransferRecord)) return false;
  event.files.resize(count);
  if (count) std::memcpy(event.files.data(), bytes.data() + sizeof(ControlFileHeader), count * sizeof(FileTransferRecord));
  event.handle = entry.handle;
  event.queue = static_cast<QueueId>(entry.queue);
  event.currentFile = std::min<int>(entry.currentFile, static_cast<int>(count ? count - 1 : 0));
  event.finishedAt = entry.finishedAt;
  event.tries = entry.tries;
  event.retryAt = entry.retryAt;
  return true;
}

std::string EventStore::Load(const std::filesystem::path& folder) {
  folder_ = folder;
  events_.clear();
  nextHandle_ = 1;
  bool ok = false;
  const std::filesystem::path indexPath = folder_ / kIndexName;
  std::error_code ec;
  if (!std::filesystem::exists(indexPath, ec)) return "";
  const std::vector<std::uint8_t> bytes = ReadAll(indexPath, ok);
  IndexHeader head{};
  if (ok && bytes.size() >= sizeof head) std::memcpy(&head, bytes.data(), sizeof head);
  const std::size_t entrySize = head.version == 1 ? kIndexEntryV1Size : sizeof(IndexEntry);
  if (!ok || bytes.size() < sizeof head || std::memcmp(head.magic, kMagic, 4) != 0 || head.version < 1 ||
      head.version > kVersion || bytes.size() != sizeof head + head.count * entrySize) {
    // Kept aside rather than overwritten: someone may want what it held.
    std::filesystem::rename(indexPath, folder_ / "QUEUE.BAD", ec);
    return std::string(kIndexName) + " cannot be read; kept as QUEUE.BAD, the queue starts empty";
  }
  const std::uint16_t next = head.nextHandle;
  nextHandle_ = next >= 1 && next <= kLastHandle ? next : 1;
  std::vector<std::uint16_t> lost;
  for (std::uint32_t i = 0; i < head.count; ++i) {
    IndexEntry entry{};
    std::memcpy(&entry, bytes.data() + sizeof head + i * entrySize, entrySize);
    Event event;
    if (entry.handle >= 1 && entry.handle <= kLastHandle && entry.queue <= 2 && !Find(entry.handle) &&
        ReadEvent(entry, event))
      events_.push_back(std::move(event));
    else
      lost.push_back(entry.handle);
  }
  if (lost.empty()) return "";
  std::string message = "queue: control file of event";
  message += lost.size() > 1 ? "s" : "";
  for (std::size_t i = 0; i < lost.size(); ++i) message += (i ? ", " : " ") + std::to_string(lost[i]);
  message += " missing or damaged, left out";
  SaveIndex(events_);
  return message;
}

std::uint16_t EventStore::NewHandle() {
  std::uint16_t handle = nextHandle_;
  for (std::uint32_t tries = 0; tries < kLastHandle; ++tries, handle = After(handle)) {
    if (!Find(handle)) {
      nextHandle_ = After(handle);
      return handle;
    }
  }
  return 0;
}

// The files of one change go together: their flushes side by side, their
// names made in order (a control file before the index that names it), and
// the folder's flush is what makes the change last.
bool EventStore::Commit(std::initializer_list<WholeFile> files) const {
  if (!writer_) return WriteTogether(files);
  for (const WholeFile& f : files)
    if (!writer_(f.path, f.bytes)) return false;
  return SyncFolder(folder_);
}

std::vector<std::uint8_t> EventStore::IndexBytes(const std::vector<Event>& events) const {
  std::vector<std::uint8_t> bytes(sizeof(IndexHeader) + events.size() * sizeof(IndexEntry));
  IndexHeader head{};
  std::memcpy(head.magic, kMagic, 4);
  head.version = kVersion;
  head.nextHandle = nextHandle_;
  head.count = static_cast<std::uint32_t>(events.size());
  std::memcpy(bytes.data(), &head, sizeof head);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    IndexEntry entry{};
    entry.handle = e.handle;
    entry.queue = static_cast<std::uint8_t>(e.queue);
    entry.tries = static_cast<std::uint8_t>(std::clamp(e.tries, 0, 255));
    entry.currentFile = static_cast<std::uint16_t>(e.currentFile);
    entry.finishedAt = e.finishedAt;
    entry.retryAt = e.retryAt;
    std::memcpy(bytes.data() + sizeof head + i * sizeof entry, &entry, sizeof entry);
  }
  return bytes;
}

bool EventStore::SaveIndex(const std::vector<Event>& events) {
  const std::vector<std::uint8_t> index = IndexBytes(events);
  return Commit({{folder_ / kIndexName, index}});
}

// The control file and the index as they are once the event is saved.
bool EventStore::SaveWith(const Event& event, const std::vector<Event>& events) {
  const std::vector<std::uint8_t> control = ControlBytes(event), index = IndexBytes(events);
  return Commit({{ControlPath(event.handle), control}, {folder_ / kIndexName, index}});
}

bool EventStore::Save(const Event& event) {
  const auto it = std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return e.handle == event.handle; });
  if (it == events_.end()) return false;
  const Event before = *it;
  std::vector<Event> next;
  if (it->queue == event.queue) {
    // The index changes only in what it keeps of the event.
    next = events_;
    next[static_cast<std::size_t>(it - events_.begin())] = event;
  } else {
    next.reserve(events_.size());
    for (const Event& e : events_)
      if (e.handle != event.handle) next.push_back(e);
    next.push_back(event);
  }
  if (!SaveWith(event, next)) {
    // A control file that took its new bytes before the index failed goes
    // back to what the index says.
    bool read = false;
    if (ReadAll(ControlPath(event.handle), read) == ControlBytes(event) && read) {
      const std::vector<std::uint8_t> control = ControlBytes(before);
      Commit({{ControlPath(before.handle), control}});
    }
    return false;
  }
  events_ = std::move(next);
  return true;
}

bool EventStore::Add(Event event) {
  std::vector<Event> next = events_;
  next.push_back(event);
  // No index names the handle yet (a file of a crash before its index is
  // no one's), so the control file is written in place.
  const std::vector<std::uint8_t> control = ControlBytes(event), index = IndexBytes(next);
  if (Commit({{ControlPath(event.handle), control, true}, {folder_ / kIndexName, index}})) {
    events_ = std::move(next);
    return true;
  }
  std::error_code ec;
  std::filesystem::remove(ControlPath(event.handle), ec);
  return false;
}

bool EventStore::Trim(QueueId queue, std::size_t limit) {
  const auto held = static_cast<std::size_t>(
      std::count_if(events_.begin(), events_.end(), [&](const Event& e) { return e.queue == queue; }));
  if (held <= limit) return true;
  std::size_t drop = held - limit;
  std::vector<Event> kept;
  std::vector<std::uint16_t> dropped;
  for (const Event& e : events_) {
    if (e.queue == queue && drop > 0) {
      dropped.push_back(e.handle);
      --drop;
    } else {
      kept.push_back(e);
    }
  }
  // The index lets go first: a crash in between leaves a stray control file,
  // not an index naming one that is gone.
  if (!SaveIndex(kept)) return false;
  events_ = std::move(kept);
  std::error_code ec;
  for (std::uint16_t handle : dropped) std::filesystem::remove(ControlPath(handle), ec);
  return true;
}

}  // namespace cas
