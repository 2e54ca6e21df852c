#pragma once
// Mails the workstation writes (a received fax, the outcome of a fax sent
// by mail), composed with GMime: headers encoded as RFC 5322 and 2047 want
// them, a text body, attachments in base64.
#include <string>
#include <string_view>
#include <vector>

namespace cas {

struct MailAddress {
  std::string name;     // UTF-8; may be empty
  std::string address;  // local@domain
};

struct MailAttachment {
  std::string fileName;
  std::string mimeType;  // "application/pdf"
  std::string bytes;
};

struct OutgoingMail {
  MailAddress from;  // none when its address is empty: sendmail puts the user's
  std::vector<MailAddress> to;
  std::string subject;    // UTF-8
  std::string inReplyTo;  // a message id, without its angle brackets; may be empty
  std::string body;       // UTF-8 text
  std::vector<MailAttachment> attachments;
  // RFC 3834, so that the mail programs that answer mail leave it alone:
  // "auto-generated" or "auto-replied".
  std::string autoSubmitted = "auto-generated";
};

// The whole message, lines ending in LF as the sendmail interface takes them.
std::string ComposeMail(const OutgoingMail& mail);

}  // namespace cas
