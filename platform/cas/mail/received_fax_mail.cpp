/*
 * Wraps an inbox so that a fax it stores is also mailed on. Mailing::Keep lets the wrapped inbox
 * store the fax first; then, for each address, ReceivedFaxMail builds a message from the fax and
 * the stored files, and post_ takes it with its MailCard. The order matters, since the PDF is read
 * back from the stored files. The wrapped inbox's result is returned unchanged.
 */
#include "platform/cas/mail/received_fax_mail.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/text/cp437.h"

namespace cas {

namespace {

// A PDF larger than this goes without: the mail names where the inbox has it.
constexpr std::uintmax_t kMostAttachedBytes = 32 << 20;

std::string Received(const pc::DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

class Mailing : public Inbox {
 public:
  Mailing(std::shared_ptr<const Inbox> inbox, std::vector<std::string> addresses, std::string from, PostMail post)
      : inbox_(std::move(inbox)), addresses_(std::move(addresses)), from_(std::move(from)), post_(std::move(post)) {}

  KeptFax Keep(const ReceivedFax& fax, const std::filesystem::path& folder) const override {
    KeptFax kept = inbox_->Keep(fax, folder);
    // With no kept file there is nothing to attach or name, so no mail goes out.
    if (kept.files.empty()) return kept;
    const int pages = static_cast<int>(fax.pages.size());
    for (const std::string& to : addresses_) {
      // The second page count is never below the first: 3 pages in of 5 sent give 3 and 5, and a
      // pagesSent of 0 gives 3 and 3.
      const MailCard card{fax.handle, "receive", to, fax.remoteNumber.empty() ? fax.remoteIdent : fax.remoteNumber,
                          pages, std::max(pages, fax.pagesSent), 0, 0};
      // Composed anew for each address, so no recipient sees another's, at the price of reading
      // the PDF again each time.
      post_(card, ComposeMail(ReceivedFaxMail(fax, kept.files, to, from_)));
    }
    return kept;
  }

 private:
  std::shared_ptr<const Inbox> inbox_;
  std::vector<std::string> addresses_;
  std::string from_;
  PostMail post_;
};

}  // namespace

OutgoingMail ReceivedFaxMail(const ReceivedFax& fax, const std::vector<std::filesystem::path>& kept,
                             const std::string& to, const std::string& from) {
  // Fax text is converted from code page 437; the fallback words are ASCII and come out the same.
  const std::string ident = text::Cp437ToUtf8(fax.remoteIdent.empty() ? "an unknown sender" : fax.remoteIdent);
  const std::string number = text::Cp437ToUtf8(fax.remoteNumber);
  const std::size_t pages = fax.pages.size();
  OutgoingMail mail;
  mail.from.address = from;
  mail.to.push_back({"", to});
  mail.subject = "Fax from " + ident + (number.empty() ? "" : " (" + number + ")") + ", " + std::to_string(pages) +
                 (pages == 1 ? " page" : " pages");
  mail.body = "A fax has come in.\n\n"
              "From:      " + ident + "\n"
              "Number:    " + (number.empty() ? "not known" : number) + "\n"
              "Pages:     " + std::to_string(pages) +
              (fax.pagesSent > static_cast<int>(pages) ? " of the " + std::to_string(fax.pagesSent) + " it was sent with" : "") +
              "\n"
              "Received:  " + Received(fax.receivedAt) + "\n"
              "Event:     " + std::to_string(fax.handle) + "\n\n";
  std::string names;
  for (const std::filesystem::path& file : kept) {
    // Listed before the checks below, so a file that is not attached is still named in the mail.
    names += "  " + file.string() + "\n";
    std::error_code ec;
    // On an error file_size returns the largest uintmax_t, so the file is skipped. A PDF of
    // exactly 33554432 bytes still goes along.
    if (file.extension() != ".pdf" || std::filesystem::file_size(file, ec) > kMostAttachedBytes || ec) continue;
    std::ifstream in(file, std::ios::binary);
    mail.attachments.push_back({file.filename().string(), "application/pdf", {std::istreambuf_iterator<char>(in), {}}});
  }
  mail.body += std::string(mail.attachments.empty() ? "The PDF is too large to go with this mail. "
                                                     : "The PDF of the fax is attached. ") +
               "The inbox keeps the fax:\n" + names;
  return mail;
}

std::shared_ptr<const Inbox> MailingInbox(std::shared_ptr<const Inbox> inbox, std::vector<std::string> addresses,
                                          std::string from, PostMail post) {
  return std::make_shared<Mailing>(std::move(inbox), std::move(addresses), std::move(from), std::move(post));
}

}  // namespace cas
