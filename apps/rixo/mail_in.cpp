/*
 * Turns one mail into a fax hand-over and reports the result by exit code and, where possible, by
 * a reply to the sender. MailIn first checks the size, the format, the bounce case, the allow list
 * and the drive's folders, and up to there it writes only to the error stream. Then DestinationOf
 * finds the number, WriteDocuments puts the parts into a temporary folder, and Send hands them
 * over. A failure from then on is either mailed back through Answer or left to the mail server to
 * deliver again. After success a request is stored in the driver's mail folder, so that the
 * outcome can follow.
 */
#include "apps/rixo/mail_in.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "apps/office/fax_number.h"
#include "apps/office/mail_reader.h"
#include "apps/office/office_settings.h"
#include "apps/office/plain_text.h"
#include "apps/office/user_folder.h"
#include "apps/rixo/send_folders.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/mail/answer_requests.h"
#include "platform/cas/mail/mail_message.h"
#include "platform/cas/mail/outbox.h"
#include "platform/cas/mail/sendmail.h"
#include "platform/dos/temp_folder.h"
#include "platform/pc/clock.h"
#include "platform/text/trim.h"
#include "platform/text/upper_case.h"

namespace rixo {

namespace {

// The number is empty only while DestinationOf is still searching; a Destination that it returns
// has one.
struct Destination {
  std::string number, name;
  std::string subject;  // the mail's, without a number it began with
};

bool Allowed(const std::string& address, const std::vector<std::string>& allow) {
  const std::string lower = text::LowerCase(address);
  for (const std::string& each : allow)
    if (each.front() == '@' ? lower.ends_with(each) : lower == each) return true;
  return false;
}

// "0201234567@fax.example" or "fax+0201234567@example.com" -> the number.
std::string LocalNumber(const std::string& address) {
  std::string local = address.substr(0, address.rfind('@'));
  if (const std::size_t plus = local.rfind('+'); plus != std::string::npos) local.erase(0, plus + 1);
  return office::FaxNumberProblem(local).empty() ? local : "";
}

// The recipient the mail server names, else the first of the mail's own
// recipients whose local part is a number, else a subject that is a number
// or begins with one and a colon ("0201234567: Offer").
std::optional<Destination> DestinationOf(const office::IncomingMail& mail, const std::string& recipient) {
  Destination to{LocalNumber(recipient), "", mail.subject};
  for (const cas::MailAddress& each : mail.to) {
    // When the recipient already gave the number, the loop only looks for the display name that
    // goes with that address.
    if (!to.number.empty()) {
      if (text::LowerCase(each.address) == text::LowerCase(recipient)) to.name = each.name;
    } else if (!LocalNumber(each.address).empty()) {
      to.number = LocalNumber(each.address);
      to.name = each.name;
    }
  }
  if (!to.number.empty()) return to;
  // Without a colon substr takes the whole subject, so "0201234567" alone is a number and leaves
  // no subject. "0201234567: Offer" gives the number and the subject "Offer". A text such as "Re:
  // Offer" fails the number check, and there is no destination.
  const std::size_t colon = mail.subject.find(':');
  const std::string first = text::Trim(mail.subject.substr(0, colon));
  if (first.empty() || !office::FaxNumberProblem(first).empty()) return std::nullopt;
  to.number = first;
  to.subject = colon == std::string::npos ? "" : text::Trim(mail.subject.substr(colon + 1));
  return to;
}

std::string Display(const cas::MailAddress& who) {
  return who.name.empty() ? who.address : who.name + " <" + who.address + ">";
}

// What the sender is told and the mail server hears.
class Answer {
 public:
  // Keeps references only, so the mail, the folders and the stream must outlive it.
  Answer(const office::IncomingMail& mail, const SendFolders& where, std::ostream& err)
      : mail_(mail), where_(where), err_(err) {}

  // At once, by sendmail; try later when it does not take it. `faxed`:
  // the fax went into the queue all the same.
  int Now(const std::string& headline, const std::string& body, bool faxed = false) const {
    err_ << "rixo mail-in: " << headline << "\n";
    cas::OutgoingMail answer;
    answer.from.address = where_.driver.mailFrom;
    answer.to.push_back(mail_.from);
    answer.subject = (faxed ? "Fax queued" : "Fax not sent") + (mail_.subject.empty() ? std::string() : ": " + mail_.subject);
    answer.inReplyTo = mail_.messageId;
    // Marks the reply as automatic, so that other automatic responders can tell not to answer it.
    answer.autoSubmitted = "auto-replied";
    answer.body = (faxed ? "Your mail to the fax workstation " : "Your mail to the fax workstation was not faxed: ") +
                  headline + ".\n" + (body.empty() ? "" : "\n" + body);
    const cas::SendmailResult sent = cas::RunSendmail(where_.driver.sendmail, cas::ComposeMail(answer));
    // Done is returned even though nothing may have been faxed: the sender has been told, and a
    // second delivery would only repeat the reply.
    if (sent.taken) return kMailInDone;
    err_ << "rixo mail-in: the answer to " << mail_.from.address << " cannot be mailed (" << sent.problem
         << "); the mail server is asked to deliver the mail again later\n";
    return kMailInTryLater;
  }

 private:
  const office::IncomingMail& mail_;
  const SendFolders& where_;
  std::ostream& err_;
};

// The mail's text and its files in a folder of their own, as documents.
void WriteDocuments(const office::IncomingMail& mail, const std::filesystem::path& folder, SendRequest& send) {
  const auto add = [&](const std::string& bytes, const std::string& shownAs) {
    // The name comes from the count, part1, part2 and so on, so an attachment's own name never
    // becomes a path and two equal names do not collide. That name goes into shownAs, which must
    // stay in step with files, index by index.
    const std::filesystem::path file = folder / ("part" + std::to_string(send.files.size() + 1));
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    send.files.push_back(file);
    send.shownAs.push_back(shownAs);
  };
  if (!text::Trim(mail.text).empty()) add(mail.text, mail.textFromHtml ? "the mail's HTML text" : "the mail's text");
  for (const office::MailFile& file : mail.files)
    add(file.bytes, file.fileName.empty() ? "an attachment of type " + file.mimeType : file.fileName);
}

// The request id of a mail's hand-overs, from its Message-ID: a mail the
// mail server delivers again (after a try-later) is then not faxed twice.
std::string RequestIdOf(const std::string& messageId) {
  // Hashing an empty Message-ID would give all such mails one id, and the second would be taken
  // for a repeat of the first. With an empty id ServeHandover does not look for an earlier
  // request.
  if (messageId.empty()) return "";
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same in every build
  for (unsigned char c : messageId) hash = (hash ^ c) * 1099511628211ull;
  // "mail-", 16 hex digits and the closing zero need 22 bytes.
  char id[32];
  std::snprintf(id, sizeof id, "mail-%016llx", static_cast<unsigned long long>(hash));
  return id;
}

// A journal that is missing or cannot be measured counts as 0, its beginning.
std::uintmax_t JournalSize(const SendFolders& where) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(where.driverFolder / cas::kJournalFileName, ec);
  return ec ? 0 : size;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = office::Lines(text);
  std::erase_if(lines, [](const std::string& line) { return text::Trim(line).empty(); });
  return lines;
}

}  // namespace

int MailIn(const MailInRequest& request, const HandOverFunction& handOver, std::ostream& err) {
  if (request.message.size() > kMostMailBytes) {
    err << "rixo mail-in: the mail is larger than " << (kMostMailBytes >> 20) << " MB; it is not faxed\n";
    return kMailInNoMail;
  }
  const office::IncomingMail mail = office::ReadMail(request.message);
  if (!mail.error.empty()) {
    err << "rixo mail-in: what came on standard input is not faxed: " << mail.error << "\n";
    return kMailInNoMail;
  }
  // A bounce is answered by nobody: that is how mail loops start.
  if (request.envelopeSender && request.envelopeSender->empty()) {
    err << "rixo mail-in: a mail without a sender (a bounce) is not faxed\n";
    return kMailInDone;
  }
  const office::OfficeSettingsLoad settings = office::LoadOfficeSettings(request.configFolder);
  if (!settings.message.empty()) err << "rixo mail-in: " << settings.message << "\n";
  // Both the address in the mail and the envelope sender, when one is given, must be on the list.
  // One allowed address does not make up for the other.
  std::vector<std::string> senders{mail.from.address};
  if (request.envelopeSender) senders.push_back(*request.envelopeSender);
  for (const std::string& sender : senders)
    if (sender.empty() || !Allowed(sender, settings.settings.mailInAllow)) {
      err << "rixo mail-in: mail from \"" << sender << "\" is not faxed: the sender is not in mail-in-allow of "
          << (request.configFolder / office::kSettingsFileName).string() << "\n";
      return kMailInRefused;
    }
  // Answer needs the sendmail command and the from address found here, so a failure at this point
  // cannot be mailed back.
  const SendFolders where = FindSendFolders(request.driveC);
  if (!where.error.empty()) {
    err << "rixo mail-in: " << where.error << "; the mail server is asked to deliver it again later\n";
    return kMailInTryLater;
  }
  const Answer answer(mail, where, err);
  const std::optional<Destination> to = DestinationOf(mail, request.recipient);
  if (!to)
    return answer.Now("it names no fax number",
                      "Put the number before the @ of the address (0201234567@...), or first in the subject "
                      "(0201234567: Offer).");
  // Must stay in scope until Send has returned, because send.files points into this folder.
  const dos::TempFolder scratch("rixo-mail-in");
  if (scratch.Path().empty()) {
    err << "rixo mail-in: no temporary folder (" << scratch.Error().message() << "); the mail server is asked to "
        << "deliver the mail again later\n";
    return kMailInTryLater;
  }
  SendRequest send;
  send.destinations.push_back({office::DestinationAsked::Kind::kNumber, to->name, to->number, {}});
  send.driveC = request.driveC;
  send.configFolder = request.configFolder;
  send.cover = settings.settings.mailInCover;
  send.subject = to->subject;
  send.note = "Sent by mail from " + Display(mail.from);
  send.passOverUnreadable = true;
  send.id = RequestIdOf(mail.messageId);
  WriteDocuments(mail, scratch.Path(), send);
  std::vector<std::string> skipped = mail.passedOver;
  if (send.files.empty()) return answer.Now("it holds no text and no file to fax", "");
  // Measured before the hand-over, so that events journalled while Send runs lie behind this mark
  // and are not missed.
  const std::uintmax_t journal = JournalSize(where);
  // Send's output is caught instead of going straight to err, because the replies below quote it.
  std::ostringstream said, complained;
  const SendOutcome outcome = Send(send, handOver, said, complained);
  err << said.str() << complained.str();
  skipped.insert(skipped.end(), outcome.passedOver.begin(), outcome.passedOver.end());
  // No reply is mailed here, since the next delivery may succeed. If the fax was queued and only
  // the answer was lost, the id from the Message-ID keeps it from being queued again.
  if (outcome.exitCode == kCommandNoWorkstation || outcome.exitCode == kCommandNoAnswer) {
    err << "rixo mail-in: the mail server is asked to deliver the mail again later\n";
    return kMailInTryLater;
  }
  std::string passed;
  for (const std::string& each : skipped) passed += "Not faxed: " + each + "\n";
  if (outcome.exitCode == kSendUnreadable && outcome.faxed.empty() && !outcome.passedOver.empty())
    return answer.Now("nothing in it can be faxed", passed);
  if (outcome.exitCode != kCommandOk) {
    std::string why;
    for (const std::string& line : Lines(complained.str())) why += line + "\n";
    return answer.Now("the workstation did not take it", why + passed);
  }
  cas::AnswerRequest asked;
  asked.to = mail.from;
  asked.subject = to->subject;
  asked.messageId = mail.messageId;
  asked.destination = to->name.empty() ? to->number : to->name + ", " + to->number;
  // Only faxes that got an event handle can be followed, so the others are left out.
  for (const SentFax& fax : outcome.faxes)
    if (fax.handle) asked.handles.push_back(static_cast<std::uint16_t>(*fax.handle));
  asked.journalFrom = journal;
  asked.askedAt = pc::Clock{}.EpochSeconds();
  asked.faxed = outcome.faxed;
  asked.skipped = skipped;
  if (const std::string error = cas::WriteRequest(where.driverFolder / cas::kMailFolderName, asked); !error.empty()) {
    err << "rixo mail-in: " << error << "\n";
    // The fax is already queued, so the reply says so. If sendmail refuses this reply too, the
    // result is try later, and the repeated delivery again relies on the request id.
    return answer.Now("was queued, but no word of its outcome can follow (" + error + ")", said.str(), true);
  }
  return kMailInDone;
}

}  // namespace rixo
