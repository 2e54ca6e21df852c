#include "platform/cas/driver/event_store.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/cas/driver/dos_names.h"
#include "platform/cas/driver/packed_time.h"
#include "platform/host/durable_file.h"
#include "platform/text/upper_case.h"

namespace cas {

namespace {

constexpr char kMagic[4] = {'C', 'A', 'S', 'Q'};
constexpr std::uint16_t kVersion = 3;
constexpr const char* kIndexName = "QUEUE.IDX";
constexpr const char* kBadIndexName = "QUEUE.BAD";
constexpr char kRequestMagic[4] = {'C', 'A', 'S', 'R'};
constexpr std::uint16_t kRequestVersion = 1;

std::vector<std::uint8_t> RequestBytes(const RequestTag& tag) {
  RequestRecord record{};
  std::memcpy(record.magic, kRequestMagic, 4);
  record.version = kRequestVersion;
  record.id.Assign(tag.id);
  record.document.Assign(tag.document);
  record.destination.Assign(tag.destination);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return {bytes, bytes + sizeof record};
}

// CRC-32 (the polynomial of zip and PNG): one changed byte anywhere in the
// index is told from an index as the driver wrote it.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t IndexChecksum(std::vector<std::uint8_t> bytes) {
  std::fill_n(bytes.begin() + offsetof(IndexHeader, checksum), sizeof(IndexHeader::checksum), 0);
  return Crc32(bytes);
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file, bool& ok) {
  std::ifstream in(file, std::ios::binary);
  ok = static_cast<bool>(in);
  return ok ? std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}) : std::vector<std::uint8_t>{};
}

std::uint16_t After(std::uint16_t handle) { return handle >= kLastHandle ? 1 : static_cast<std::uint16_t>(handle + 1); }

// The handle a control file's name gives (E00012.CTL: 12), or 0.
std::uint16_t HandleOfName(const std::string& name) {
  if (name.size() != 10 || text::UpperCase(name[0]) != 'E' || text::UpperCase(name.substr(6)) != ".CTL") return 0;
  int handle = 0;
  for (std::size_t i = 1; i < 6; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    handle = handle * 10 + (name[i] - '0');
  }
  return handle >= 1 && handle <= kLastHandle ? static_cast<std::uint16_t>(handle) : 0;
}

// The queue an event belongs in, as its control file tells: received
// events in the receive queue, tasks in the task queue until they end and
// then in the log. Nothing for a kind or status no event has.
std::optional<QueueId> QueueOf(const ControlFileHeader& header) {
  if (header.status > kAborted) return std::nullopt;
  if (header.kind == kKindReceived) return QueueId::kReceive;
  if (header.kind != kKindSend && header.kind != kKindScan) return std::nullopt;
  return IsFinished(header.status) ? QueueId::kLog : QueueId::kTask;
}

// Header and file records, when the file holds them whole.
bool ReadControl(const std::filesystem::path& file, Event& event) {
  bool ok = false;
  const std::vector<std::uint8_t> bytes = ReadAll(file, ok);
  if (!ok || bytes.size() < sizeof(ControlFileHeader)) return false;
  std::memcpy(&event.header, bytes.data(), sizeof(ControlFileHeader));
  const std::size_t count = event.header.fileCount;
  if (bytes.size() != sizeof(ControlFileHeader) + count * sizeof(FileTransferRecord)) return false;
  event.files.resize(count);
  if (count) std::memcpy(event.files.data(), bytes.data() + sizeof(ControlFileHeader), count * sizeof(FileTransferRecord));
  return true;
}

std::string HandleList(const std::vector<std::uint16_t>& handles) {
  std::string text = handles.size() > 1 ? "s" : "";
  for (std::size_t i = 0; i < handles.size(); ++i) text += (i ? ", " : " ") + std::to_string(handles[i]);
  return text;
}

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

std::filesystem::path EventStore::RequestPath(std::uint16_t handle) const {
  char name[16];
  std::snprintf(name, sizeof name, "E%05u.REQ", static_cast<unsigned>(handle));
  return folder_ / name;
}

// A tag that cannot be read is no tag: the event stays as its control file has it.
void EventStore::ReadRequest(Event& event) const {
  bool ok = false;
  const std::vector<std::uint8_t> bytes = ReadAll(RequestPath(event.handle), ok);
  RequestRecord record{};
  if (!ok || bytes.size() != sizeof record) return;
  std::memcpy(&record, bytes.data(), sizeof record);
  if (std::memcmp(record.magic, kRequestMagic, 4) != 0 || record.version != kRequestVersion || record.id.Str().empty())
    return;
  event.request = RequestTag{record.id.Str(), record.document.Str(), record.destination.Str()};
}

Event* EventStore::Find(std::uint16_t handle) {
  const auto it = std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return e.handle == handle; });
  return it == events_.end() ? nullptr : &*it;
}

bool EventStore::ReadEvent(const IndexEntry& entry, Event& event) const {
  if (!ReadControl(ControlPath(entry.handle), event)) return false;
  const std::size_t count = event.files.size();
  event.handle = entry.handle;
  event.queue = static_cast<QueueId>(entry.queue);
  event.currentFile = std::min<int>(entry.currentFile, static_cast<int>(count ? count - 1 : 0));
  event.finishedAt = entry.finishedAt;
  event.tries = entry.tries;
  event.retryAt = entry.retryAt;
  ReadRequest(event);
  return true;
}

namespace {

// Handles in the order they were given: growing, and after the last one
// from 1 again, so the newest stand just before the widest gap between the
// handles in use.
void InHandleOrder(std::vector<Event>& events) {
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.handle < b.handle; });
  if (events.size() < 2) return;
  std::size_t start = 0;
  int widest = static_cast<int>(events.front().handle) + kLastHandle - events.back().handle;
  for (std::size_t i = 1; i < events.size(); ++i) {
    const int gap = events[i].handle - events[i - 1].handle;
    if (gap > widest) {
      widest = gap;
      start = i;
    }
  }
  std::rotate(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(start), events.end());
}

}  // namespace

// The control files are the records; the index only orders them and keeps
// the tries. Without it each file says which queue its event is in, and
// events stand in the order their handles were given (the journal then puts
// the ended ones in the order they ended).
std::string EventStore::Rebuild(const std::string& why, bool readOnly) {
  std::vector<std::uint16_t> damaged;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::uint16_t handle = HandleOfName(entry.path().filename().string());
    if (handle == 0) continue;
    Event event;
    std::optional<QueueId> queue;
    if (ReadControl(entry.path(), event)) queue = QueueOf(event.header);
    if (!queue) {
      damaged.push_back(handle);
      continue;
    }
    event.handle = handle;
    event.queue = *queue;
    ReadRequest(event);
    events_.push_back(std::move(event));
  }
  if (events_.empty() && damaged.empty() && why.empty()) return "";
  InHandleOrder(events_);
  const std::size_t found = events_.size();
  if (!events_.empty()) nextHandle_ = After(events_.back().handle);
  rebuilt_ = true;
  std::sort(damaged.begin(), damaged.end());
  std::string message = "queue: " + std::string(why.empty() ? "QUEUE.IDX is missing" : why) + "; ";
  message += readOnly ? "the driver makes it again from " : "made again from ";
  message += std::to_string(found) + " control file" + (found == 1 ? "" : "s");
  if (!damaged.empty()) message += " (event" + HandleList(damaged) + " damaged, left out)";
  if (!readOnly) SaveIndex(events_);
  return message;
}

std::string EventStore::Load(const std::filesystem::path& folder, bool readOnly) {
  folder_ = folder;
  events_.clear();
  nextHandle_ = 1;
  rebuilt_ = false;
  bool ok = false;
  const std::filesystem::path indexPath = folder_ / kIndexName;
  std::error_code ec;
  if (!std::filesystem::exists(indexPath, ec)) return Rebuild("", readOnly);
  const std::vector<std::uint8_t> bytes = ReadAll(indexPath, ok);
  IndexHeader head{};
  if (ok && bytes.size() >= sizeof head) std::memcpy(&head, bytes.data(), sizeof head);
  const std::size_t entrySize = head.version == 1 ? kIndexEntryV1Size : sizeof(IndexEntry);
  if (!ok || bytes.size() < sizeof head || std::memcmp(head.magic, kMagic, 4) != 0 || head.version < 1 ||
      head.version > kVersion || bytes.size() != sizeof head + head.count * entrySize ||
      (head.version >= 3 && head.checksum != IndexChecksum(bytes))) {
    if (readOnly) return Rebuild("QUEUE.IDX cannot be read", true);
    // Kept aside rather than overwritten: someone may want what it held.
    std::filesystem::rename(indexPath, folder_ / kBadIndexName, ec);
    return Rebuild("QUEUE.IDX cannot be read, kept as QUEUE.BAD", false);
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
  if (!readOnly) SaveIndex(events_);
  return "queue: control file of event" + HandleList(lost) + " missing or damaged, left out";
}

std::uint16_t EventStore::NewHandle() {
  std::uint16_t handle = nextHandle_;
  std::error_code ec;
  for (std::uint32_t tries = 0; tries < kLastHandle; ++tries, handle = After(handle)) {
    // A control file no index names (the index was lost, or a crash came
    // between the two) still holds its handle: it is never written over.
    if (!Find(handle) && !std::filesystem::exists(ControlPath(handle), ec)) {
      nextHandle_ = After(handle);
      return handle;
    }
  }
  return 0;
}

// The files of one change go together: their flushes side by side, their
// names made in order (a control file before the index that names it), and
// the folder's flush is what makes the change last.
bool EventStore::Commit(std::initializer_list<host::WholeFile> files) const {
  if (!writer_) return host::WriteTogether(files);
  for (const host::WholeFile& f : files)
    if (!writer_(f.path, f.bytes)) return false;
  return host::SyncFolder(folder_);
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
  const pc::LeU32 checksum = IndexChecksum(bytes);
  std::memcpy(bytes.data() + offsetof(IndexHeader, checksum), &checksum, sizeof checksum);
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

bool EventStore::SameIndexEntry(const Event& a, const Event& b) {
  return a.handle == b.handle && a.queue == b.queue && a.tries == b.tries && a.currentFile == b.currentFile &&
         a.finishedAt == b.finishedAt && a.retryAt == b.retryAt;
}

// A control file that took its new bytes before the change failed goes
// back to what the index says.
void EventStore::PutBack(const Event& before, const Event& after) const {
  bool read = false;
  if (ReadAll(ControlPath(after.handle), read) == ControlBytes(after) && read) {
    const std::vector<std::uint8_t> control = ControlBytes(before);
    Commit({{ControlPath(before.handle), control}});
  }
}

bool EventStore::WriteControl(const Event& before, const Event& after) const {
  const std::vector<std::uint8_t> control = ControlBytes(after);
  if (Commit({{ControlPath(after.handle), control}})) return true;
  PutBack(before, after);
  return false;
}

void EventStore::Replace(const Event& event) {
  if (Event* e = Find(event.handle)) *e = event;
}

bool EventStore::Save(const Event& event) {
  const auto it = std::find_if(events_.begin(), events_.end(), [&](const Event& e) { return e.handle == event.handle; });
  if (it == events_.end()) return false;
  const Event before = *it;
  // Most changes of a call (its status, pages and bytes) leave the index as it is.
  if (SameIndexEntry(before, event)) {
    if (!WriteControl(before, event)) return false;
    *it = event;
    return true;
  }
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
    PutBack(before, event);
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
  std::error_code ec;
  // The tag goes before the index that makes the event: a crash between
  // leaves a tag of no event, which the next event of the handle replaces.
  const std::filesystem::path tagPath = RequestPath(event.handle);
  bool made = false;
  if (event.request) {
    const std::vector<std::uint8_t> tag = RequestBytes(*event.request);
    const bool fresh = !std::filesystem::exists(tagPath, ec);
    made = Commit({{ControlPath(event.handle), control, true}, {tagPath, tag, fresh}, {folder_ / kIndexName, index}});
  } else {
    std::filesystem::remove(tagPath, ec);
    made = Commit({{ControlPath(event.handle), control, true}, {folder_ / kIndexName, index}});
  }
  if (made) {
    events_ = std::move(next);
    return true;
  }
  std::filesystem::remove(ControlPath(event.handle), ec);
  std::filesystem::remove(tagPath, ec);
  return false;
}

bool EventStore::DiskFull() const {
  // What is left to this process: root may also take the reserved blocks.
  struct statvfs info {};
  if (statvfs(folder_.c_str(), &info) != 0) return false;
  const unsigned long long blocks = geteuid() == 0 ? info.f_bfree : info.f_bavail;
  const unsigned long long files = geteuid() == 0 ? info.f_ffree : info.f_favail;
  constexpr unsigned long long kRoomForAChange = 1024 * 1024;
  return blocks * info.f_frsize < kRoomForAChange || (info.f_files > 0 && files == 0);
}

bool EventStore::Trim(QueueId queue, std::size_t limit) {
  const auto held = static_cast<std::size_t>(std::count_if(
      events_.begin(), events_.end(), [&](const Event& e) { return e.queue == queue && !e.header.inboxPending; }));
  if (held <= limit) return true;
  std::size_t drop = held - limit;
  std::vector<Event> kept;
  std::vector<std::uint16_t> dropped;
  for (const Event& e : events_) {
    // A received fax that waits for the inbox has its pages nowhere else.
    if (e.queue == queue && drop > 0 && !e.header.inboxPending) {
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
  for (std::uint16_t handle : dropped) {
    std::filesystem::remove(ControlPath(handle), ec);
    std::filesystem::remove(RequestPath(handle), ec);
  }
  return true;
}

}  // namespace cas
