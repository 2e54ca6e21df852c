/*
 * Remembers which mails are owed an answer about their faxes, and writes that answer once the
 * outcomes are known. WriteRequest stores a request as a small text file, and ReadRequests brings
 * back those that still parse. JournalSince reads journal entries from a byte offset, and
 * AnswerFor matches them to the request's handles, giving either the finished mail or nothing yet.
 * Nothing here removes a request file, so that is left to the caller.
 */
#include "platform/cas/mail/answer_requests.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/cas/mail/mail_files.h"
#include "platform/host/durable_file.h"

namespace cas {

namespace {

constexpr const char* kRequest = ".ASK";




std::string Calls(int tries) { return std::to_string(tries) + (tries == 1 ? " call" : " calls"); }

// "sent, 3 of 3 pages, 1 call, 2027-01-04 10:02" or why not.
std::string Outcome(const JournalEntry& e) {
  const std::string pages = std::to_string(e.pagesDone) + " of " + std::to_string(e.totalPages) + " pages";
  if (e.code == kCompleted) return "sent, " + pages + ", " + Calls(e.tries) + ", " + MinuteText(e.when);
  // A cancelled send has its own wording and leaves out the entry's text, code and number of
  // calls.
  if (e.code == kAborted) return "not sent: cancelled at the workstation (" + pages + " had gone), " + MinuteText(e.when);
  return "not sent: " + e.text + " (CAS code " + std::to_string(e.code) + ") after " + Calls(e.tries) + "; " + pages +
         " went, " + MinuteText(e.when);
}

// The first ended send with this handle wins, so since should start no earlier than the request,
// or an older event with the same number could be taken for it. The pointer reaches into since and
// lasts only while that vector is unchanged.
const JournalEntry* EndOf(std::uint16_t handle, const std::vector<JournalEntry>& since) {
  const auto it = std::find_if(since.begin(), since.end(), [&](const JournalEntry& e) {
    return e.handle == handle && e.kind == "send" && e.outcome == JournalOutcome::kEnded;
  });
  return it == since.end() ? nullptr : &*it;
}

}  // namespace

// The format has one key per line, so free text goes through OneLine: a line break left in a
// subject would start a line that ParseRequest reads as another key. Handles share one line, while
// faxed and skipped repeat their key for each item.
std::string RequestText(const AnswerRequest& r) {
  std::string text = "to = " + OneLine(r.to.address) + "\nname = " + OneLine(r.to.name) + "\nsubject = " + OneLine(r.subject) +
                     "\nmessage-id = " + OneLine(r.messageId) + "\ndestination = " + OneLine(r.destination) +
                     "\njournal = " + std::to_string(r.journalFrom) + "\nasked = " + std::to_string(r.askedAt) +
                     "\nhandles =";
  for (std::uint16_t handle : r.handles) text += " " + std::to_string(handle);
  text += "\n";
  for (const std::string& faxed : r.faxed) text += "faxed = " + OneLine(faxed) + "\n";
  for (const std::string& skipped : r.skipped) text += "skipped = " + OneLine(skipped) + "\n";
  return text;
}

// Unknown keys are passed over, and a repeated single key keeps its last value. A journal or asked
// value that reads well matches no later branch and the loop goes on; a bad one rejects the whole
// request.
std::optional<AnswerRequest> ParseRequest(std::string_view text) {
  AnswerRequest r;
  for (const auto& [key, value] : KeyValues(text)) {
    if (key == "to") r.to.address = value;
    else if (key == "name") r.to.name = value;
    else if (key == "subject") r.subject = value;
    else if (key == "message-id") r.messageId = value;
    else if (key == "destination") r.destination = value;
    else if (key == "faxed") r.faxed.push_back(value);
    else if (key == "skipped") r.skipped.push_back(value);
    else if (key == "journal" && !NumberOf(value, r.journalFrom)) return std::nullopt;
    else if (key == "asked" && !NumberOf(value, r.askedAt)) return std::nullopt;
    else if (key == "handles") {
      std::istringstream words(value);
      for (std::string word; words >> word;) {
        std::uint16_t handle = 0;
        // One bad handle rejects the request, since dropping it would give an answer that leaves
        // out a fax.
        if (!NumberOf(word, handle) || handle == 0) return std::nullopt;
        r.handles.push_back(handle);
      }
    }
  }
  // Without an address there is nobody to answer. Without handles AnswerFor would have nothing to
  // wait for and would report "sent" at once, 0 of 0 being complete.
  if (r.to.address.empty() || r.handles.empty()) return std::nullopt;
  return r;
}

// Returns an empty string on success, else a text saying what failed.
std::string WriteRequest(const std::filesystem::path& folder, const AnswerRequest& request) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "the mail folder " + folder.string() + " cannot be made: " + ec.message();
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string text = RequestText(request);
  for (int attempt = 0; attempt < 20; ++attempt) {
    char stem[16];
    // 28 random bits fill seven hex digits, so 0x1A2B gives A0001A2B.ASK, with eight characters
    // before the extension.
    std::snprintf(stem, sizeof stem, "A%07X", static_cast<unsigned>(random() & 0xFFFFFFF));
    const std::filesystem::path file = folder / (std::string(stem) + kRequest);
    if (std::filesystem::exists(file, ec)) continue;
    // Only a taken name leads to another attempt; a failed write ends the search at once.
    return host::WriteWhole(file, text.data(), text.size()) ? "" : "the request cannot be written in " + folder.string();
  }
  return "no free name in " + folder.string();
}

std::vector<StoredRequest> ReadRequests(const std::filesystem::path& folder) {
  std::vector<StoredRequest> requests;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != kRequest) continue;
    // A file that cannot be read within 1 MiB, or does not parse, is left out of the list and
    // stays on disk.
    const std::optional<std::string> text = ReadBounded(entry.path(), 1 << 20);
    if (std::optional<AnswerRequest> request = text ? ParseRequest(*text) : std::nullopt)
      requests.push_back({entry.path(), std::move(*request)});
  }
  // Directory order is unspecified, so sorting makes it repeatable. The names are random, so this
  // is not order of age.
  std::sort(requests.begin(), requests.end(),
            [](const StoredRequest& a, const StoredRequest& b) { return a.file < b.file; });
  return requests;
}

std::vector<JournalEntry> JournalSince(const std::filesystem::path& journal, std::uintmax_t from) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(journal, ec);
  if (ec) return {};
  std::ifstream in(journal, std::ios::binary);
  // A journal shorter than the offset is no longer the one it was measured in, so it is read from
  // the start: offset 500 in a 300-byte file becomes 0. An offset equal to the size is kept and
  // finds nothing new.
  in.seekg(static_cast<std::streamoff>(from <= size ? from : 0));
  std::vector<JournalEntry> entries;
  for (std::string line; std::getline(in, line);)
    if (std::optional<JournalEntry> entry = ParseJournalLine(line)) entries.push_back(std::move(*entry));
  return entries;
}

// Returns nothing while a handle has no end in since, so the caller can ask again later. With
// givenUp the mail is made anyway, and such handles are reported as having no known outcome.
std::optional<OutgoingMail> AnswerFor(const AnswerRequest& request, const std::vector<JournalEntry>& since,
                                      bool givenUp) {
  std::vector<const JournalEntry*> ends;
  for (std::uint16_t handle : request.handles) {
    // Nulls are kept, so that ends[i] still belongs to handles[i] in the body below.
    ends.push_back(EndOf(handle, since));
    if (!ends.back() && !givenUp) return std::nullopt;
  }
  const std::size_t sent = static_cast<std::size_t>(
      std::count_if(ends.begin(), ends.end(), [](const JournalEntry* e) { return e && e->code == kCompleted; }));
  OutgoingMail mail;
  mail.to.push_back(request.to);
  mail.inReplyTo = request.messageId;
  // Marks the mail as a program's reply, so that mail systems heeding it send no automatic answer
  // back.
  mail.autoSubmitted = "auto-replied";
  // Of three faxes, 3 completed gives "sent", 0 "not sent" and 1 or 2 "partly sent". An unknown
  // end counts as not completed.
  const std::string how = sent == ends.size() ? "sent" : sent == 0 ? "not sent" : "partly sent";
  mail.subject = "Fax " + how + " to " + request.destination + (request.subject.empty() ? "" : ": " + request.subject);
  mail.body = "Your mail" + (request.subject.empty() ? std::string() : " \"" + request.subject + "\"") +
              " went to the fax workstation for " + request.destination + ".\n\n";
  for (std::size_t i = 0; i < ends.size(); ++i) {
    mail.body += ends.size() > 1 ? "Fax " + std::to_string(i + 1) + " of " + std::to_string(ends.size()) + ", " : "The fax, ";
    mail.body += "event " + std::to_string(request.handles[i]) + ": ";
    mail.body += ends[i] ? Outcome(*ends[i]) : "no outcome known: the workstation has not reported its end";
    mail.body += ".\n";
  }
  if (!request.faxed.empty()) {
    mail.body += "\nFaxed:\n";
    for (const std::string& faxed : request.faxed) mail.body += "  " + faxed + "\n";
  }
  if (!request.skipped.empty()) {
    mail.body += "\nNot faxed:\n";
    for (const std::string& skipped : request.skipped) mail.body += "  " + skipped + "\n";
  }
  return mail;
}

}  // namespace cas
