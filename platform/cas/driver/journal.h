#pragma once
// The driver's journal: a plain text file in the driver's directory with one
// line for every event that ended and for every try of a send that will be
// tried again, appended and flushed to disk as it happens. The format is in
// README.md next to this file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cas/records/codes.h"

namespace cas {

inline constexpr const char* kJournalFileName = "JOURNAL.TXT";

// What a line says happened.
enum class JournalOutcome {
  kEnded,    // the event ended with the result
  kRetry,    // this try ended with the result; the task waits for its next try
  kUnsaved,  // the event's new state could not be written to the queue
  kHeld,     // the received fax could not go to the inbox yet; it waits in the queue
  // Mail about the event (a received fax mailed on, the outcome of a fax
  // that came by mail): sendmail took it, or did not and it is tried again.
  kMailed,
  kUnmailed,
};

struct JournalEntry {
  std::int64_t when = 0;            // machine clock seconds (pc::Clock::ToEpoch)
  std::uint16_t handle = 0;
  std::string kind;                 // "send", "scan" or "receive"
  JournalOutcome outcome = JournalOutcome::kEnded;
  std::string destination;
  std::string number;               // the dial string
  int pagesDone = 0;
  int totalPages = 0;
  int tries = 0;
  Code code = kOk;
  std::string text;                 // the result in words
  std::string note;                 // e.g. when the next try is due; may be empty
  std::vector<std::string> files;   // files the event left, e.g. a received fax's
};

// One line without its line end; tabs and line ends in texts become spaces.
std::string JournalLine(const JournalEntry& entry);
// Nothing when the line is not a journal line.
std::optional<JournalEntry> ParseJournalLine(std::string_view line);

// Appends the line and flushes it to disk; false when it could not be.
bool AppendJournal(const std::filesystem::path& file, const JournalEntry& entry);
// The last `most` entries of the journal, oldest first; lines that are not
// journal lines are passed over. A missing file has none.
std::vector<JournalEntry> ReadJournal(const std::filesystem::path& file, std::size_t most = SIZE_MAX);

// How the driver puts a CAS code into words: the host hands it the CAS
// error texts; without them a code is written as "CAS code" and its number.
using CodeTexts = std::function<std::string(Code)>;
// The words for a result the driver gives an event; aborted and the states
// an unsaved line names (waiting, dialling, sending, receiving) have their own.
std::string ResultText(Code code, const CodeTexts& texts);
// Why a received fax waits for the inbox, from its last "held" line among
// the entries; empty when they have none.
std::string HeldWhy(const std::vector<JournalEntry>& entries, std::uint16_t handle);
// The received faxes that still wait for the inbox as far as the entries
// tell: each one's last line, when it is a "held" line, oldest first.
std::vector<JournalEntry> HeldFaxes(const std::vector<JournalEntry>& entries);
// "send", "scan" or "receive" for an event's kind and queue.
std::string KindName(std::uint8_t kind, bool received);

}  // namespace cas
