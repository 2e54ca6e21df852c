/*
 * Keeps a journal of events as text, one line of tab-separated fields for each entry. JournalLine
 * and ParseJournalLine are the two directions of one format, so a change to the field order or the
 * outcome words has to be made in both. AppendJournal adds a line at the end and flushes it;
 * ReadJournal walks back from the end and returns the newest entries, oldest first. HeldWhy and
 * HeldFaxes work on such a list and depend on that order.
 */
#include "platform/cas/driver/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <deque>
#include <fstream>

#include "platform/pc/clock.h"
#include "platform/host/durable_file.h"

namespace cas {

namespace {

constexpr char kSeparator = '\t';
// Time, handle, kind, outcome, destination, number, pages, tries, code, text and note; file names
// follow from index 11 on, so a line without files has exactly 11 fields.
constexpr std::size_t kFixedFields = 11;

const char* OutcomeName(JournalOutcome outcome) {
  switch (outcome) {
    case JournalOutcome::kRetry: return "retry";
    case JournalOutcome::kUnsaved: return "unsaved";
    case JournalOutcome::kHeld: return "held";
    case JournalOutcome::kMailed: return "mailed";
    case JournalOutcome::kUnmailed: return "unmailed";
    default: return "ended";
  }
}

// The words must match OutcomeName's; one not listed here makes ParseJournalLine refuse the whole
// line.
std::optional<JournalOutcome> OutcomeOf(std::string_view name) {
  if (name == "ended") return JournalOutcome::kEnded;
  if (name == "retry") return JournalOutcome::kRetry;
  if (name == "unsaved") return JournalOutcome::kUnsaved;
  if (name == "held") return JournalOutcome::kHeld;
  if (name == "mailed") return JournalOutcome::kMailed;
  if (name == "unmailed") return JournalOutcome::kUnmailed;
  return std::nullopt;
}

// A field never holds the separator or a line end.
std::string Field(std::string_view text) {
  std::string out(text);
  std::replace_if(out.begin(), out.end(), [](char c) { return c == kSeparator || c == '\n' || c == '\r'; }, ' ');
  return out;
}

std::string TimeText(std::int64_t when) {
  const pc::DateTime t = pc::Clock::FromEpoch(when);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::optional<std::int64_t> TimeOf(std::string_view text) {
  pc::DateTime t;
  if (text.size() != 19 ||
      std::sscanf(std::string(text).c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                  &t.second) != 6)
    return std::nullopt;
  return pc::Clock::ToEpoch(t);
}

template <typename Number>
bool NumberOf(std::string_view text, Number& out) {
  // An empty text or a number too large for the type gives an error code; the end check refuses
  // leftovers such as the x of "12x".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The fields are views into line, which has to outlive them. Empty fields are kept so that
// positions hold: two tabs in a row give an empty field between them.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t tab = line.find(kSeparator, at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

}  // namespace

std::string JournalLine(const JournalEntry& e) {
  std::string line = TimeText(e.when);
  for (const std::string& field :
       {std::to_string(e.handle), Field(e.kind), std::string(OutcomeName(e.outcome)), Field(e.destination),
        Field(e.number), std::to_string(e.pagesDone) + "/" + std::to_string(e.totalPages), std::to_string(e.tries),
        std::to_string(e.code), Field(e.text), Field(e.note)})
    line += kSeparator + field;
  for (const std::string& file : e.files) line += kSeparator + Field(file);
  return line;
}

std::optional<JournalEntry> ParseJournalLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> f = Split(line);
  if (f.size() < kFixedFields) return std::nullopt;
  JournalEntry e;
  const std::optional<std::int64_t> when = TimeOf(f[0]);
  const std::optional<JournalOutcome> outcome = OutcomeOf(f[3]);
  const std::size_t slash = f[6].find('/');
  if (!when || !outcome || slash == std::string_view::npos || !NumberOf(f[1], e.handle) ||
      !NumberOf(f[6].substr(0, slash), e.pagesDone) || !NumberOf(f[6].substr(slash + 1), e.totalPages) ||
      !NumberOf(f[7], e.tries) || !NumberOf(f[8], e.code))
    return std::nullopt;
  e.when = *when;
  e.outcome = *outcome;
  e.kind = f[2];
  e.destination = f[4];
  e.number = f[5];
  e.text = f[9];
  e.note = f[10];
  for (std::size_t i = kFixedFields; i < f.size(); ++i) e.files.emplace_back(f[i]);
  return e;
}

bool AppendJournal(const std::filesystem::path& file, const JournalEntry& entry) {
  const std::string line = JournalLine(entry) + "\n";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // One write of the whole line: appends from elsewhere never cut into it.
  const off_t before = ::lseek(fd, 0, SEEK_END);
  ssize_t written = -1;
  // A write that returns -1 for an interruption has written nothing, so repeating it cannot double
  // the line.
  do written = ::write(fd, line.data(), line.size());
  while (written < 0 && errno == EINTR);
  // A line the disk took only part of goes again whole later: the part
  // would run into that line.
  if (written > 0 && written < static_cast<ssize_t>(line.size()) && before >= 0) (void)::ftruncate(fd, before);
  bool ok = written == static_cast<ssize_t>(line.size()) && host::Flush(fd);
  // close stands before ok so that the descriptor is closed even when the write or the flush
  // failed.
  ok = ::close(fd) == 0 && ok;
  return ok;
}

// Reads from the end, a block at a time, until `most` journal lines are in:
// a long journal costs what its last lines do.
std::vector<JournalEntry> ReadJournal(const std::filesystem::path& file, std::size_t most) {
  constexpr std::streamoff kBlock = 64 * 1024;
  std::ifstream in(file, std::ios::binary);
  if (!in || most == 0) return {};
  in.seekg(0, std::ios::end);
  std::streamoff at = in.tellg();
  std::deque<JournalEntry> last;
  std::string pending;  // the bytes from `at` on whose lines are not taken yet
  while (last.size() < most) {
    // What follows the last newline in hand runs to the end of the file or to the newline cut off
    // in the round before, so its end is known. With "A\nB\n" the first round finds an empty text,
    // then come B and A.
    const std::size_t cut = pending.empty() ? std::string::npos : pending.rfind('\n');
    if (cut == std::string::npos && at > 0) {
      // The first line in hand may begin before it: read the block before.
      const std::streamoff take = std::min(kBlock, at);
      at -= take;
      std::string block(static_cast<std::size_t>(take), '\0');
      in.seekg(at);
      if (!in.read(block.data(), take)) break;
      pending.insert(0, block);
      continue;
    }
    const std::size_t start = cut == std::string::npos ? 0 : cut + 1;
    // A line that does not parse is passed over and does not count towards most.
    if (std::optional<JournalEntry> entry = ParseJournalLine(std::string_view(pending).substr(start)))
      last.push_front(std::move(*entry));
    if (cut == std::string::npos) break;
    pending.resize(cut);
  }
  return {last.begin(), last.end()};
}

std::string ResultText(Code code, const CodeTexts& texts) {
  // An unsaved line gives the state the event could not be written in.
  switch (code) {
    case kWaiting: return "Waiting";
    case kDialled: return "Dialling";
    case kSending: return "Sending";
    case kReceiving: return "Receiving";
    case kAborted: return "Aborted";
    default: break;
  }
  if (texts) return texts(code);
  return code == kCompleted ? "No error" : "CAS code " + std::to_string(code);
}

// Searches backwards, so the newest held line of the handle answers even when a later line has
// another outcome; empty when there is none.
std::string HeldWhy(const std::vector<JournalEntry>& entries, std::uint16_t handle) {
  static constexpr std::string_view kLead = "not in the inbox yet: ";
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->handle != handle || it->outcome != JournalOutcome::kHeld) continue;
    // The note "not in the inbox yet: disk full" gives "disk full"; a note without the lead is
    // returned whole.
    const std::size_t at = it->note.find(kLead);
    return at == std::string::npos ? it->note : it->note.substr(at + kLead.size());
  }
  return "";
}

// The last receive line of a handle decides: each one removes the handle's earlier entry, and only
// a held one adds it again, at the end. Held 5, held 7, mailed 5 leaves 7. Other kinds are
// skipped, so a send with the same handle does not clear a held fax.
std::vector<JournalEntry> HeldFaxes(const std::vector<JournalEntry>& entries) {
  std::vector<JournalEntry> held;
  for (const JournalEntry& e : entries) {
    if (e.kind != "receive") continue;
    std::erase_if(held, [&](const JournalEntry& h) { return h.handle == e.handle; });
    if (e.outcome == JournalOutcome::kHeld) held.push_back(e);
  }
  return held;
}

// received wins over kind and gives the word HeldFaxes looks for; otherwise any kind but kKindScan
// reads as "send".
std::string KindName(std::uint8_t kind, bool received) {
  if (received) return "receive";
  return kind == kKindScan ? "scan" : "send";
}

}  // namespace cas
