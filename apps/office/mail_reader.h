#pragma once
// A mail as `rixo mail-in` is handed it (RFC 5322 with MIME), read with
// GMime: who sent it and to whom, its subject, its text and its attached
// files, decoded.
#include <string>
#include <string_view>
#include <vector>

#include "platform/cas/mail/mail_message.h"

namespace office {

struct MailFile {
  std::string fileName;  // as the mail names it; may be empty
  std::string mimeType;  // "application/pdf"
  std::string bytes;     // decoded
};

struct IncomingMail {
  cas::MailAddress from;              // the first mailbox of From; empty when there is none
  std::vector<cas::MailAddress> to;   // the mailboxes of To and Cc
  std::string subject;                // UTF-8
  std::string messageId;
  std::string text;                   // UTF-8: the plain text parts, else the HTML ones as text
  bool textFromHtml = false;
  std::vector<MailFile> files;        // every other part with content
  std::vector<std::string> passedOver;  // parts that are no file to fax, and why
  std::string error;                  // when the bytes are no mail
};

IncomingMail ReadMail(std::string_view bytes);

}  // namespace office
