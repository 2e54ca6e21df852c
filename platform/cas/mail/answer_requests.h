#pragma once
// Faxes that came by mail, whose sender is answered with their outcome
// once their events have ended: `rixo mail-in` leaves a request (.ASK) in
// the mail folder after its hand-overs; the workstation watches the
// driver's journal for the requests' events and, once each has ended,
// mails the answer and clears the request.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cas/driver/journal.h"
#include "platform/cas/mail/mail_message.h"

namespace cas {

struct AnswerRequest {
  MailAddress to;                      // the mail's sender
  std::string subject;                 // the mail's, UTF-8
  std::string messageId;               // the mail's, for In-Reply-To; may be empty
  std::string destination;             // "Smith, 0201234567", for the text
  std::vector<std::uint16_t> handles;  // the events the fax became, in order
  std::uintmax_t journalFrom = 0;      // the journal's size before the hand-overs
  std::int64_t askedAt = 0;            // machine clock seconds
  std::vector<std::string> faxed;      // what went: "offer.pdf (2 pages)"
  std::vector<std::string> skipped;    // what did not, and why
};

// A request's text and back (one "key = value" a line).
std::string RequestText(const AnswerRequest& request);
std::optional<AnswerRequest> ParseRequest(std::string_view text);

// On disk in the folder, flushed; empty, or why not.
std::string WriteRequest(const std::filesystem::path& folder, const AnswerRequest& request);
struct StoredRequest {
  std::filesystem::path file;
  AnswerRequest request;
};
// Every request in the folder; one that cannot be read is left out.
std::vector<StoredRequest> ReadRequests(const std::filesystem::path& folder);

// The journal's lines from a byte offset on (all of it when it is shorter
// than that now).
std::vector<JournalEntry> JournalSince(const std::filesystem::path& journal, std::uintmax_t from);

// The answer, once the journal has an ended line for every event of the
// request; nothing before. `givenUp`: answer now with what is known (the
// request waited too long).
std::optional<OutgoingMail> AnswerFor(const AnswerRequest& request, const std::vector<JournalEntry>& since,
                                      bool givenUp = false);

}  // namespace cas
