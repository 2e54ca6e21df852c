#pragma once
// Received faxes mailed on (mail-received-to): once a fax is in the inbox,
// a mail with its PDF attached and who sent it, from which number, how
// many pages and when in the text, to each address; the mail goes into
// the outbox, the inbox keeps the fax whatever becomes of the mail.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cas/inbox/inbox.h"
#include "platform/cas/mail/mail_message.h"
#include "platform/cas/mail/outbox.h"

namespace cas {

// The mail about a fax kept in the inbox as these files (its .pdf is
// attached), to one address.
OutgoingMail ReceivedFaxMail(const ReceivedFax& fax, const std::vector<std::filesystem::path>& kept,
                             const std::string& to, const std::string& from);

// Where the mails go: the outbox's Put, or a stand-in.
using PostMail = std::function<void(const MailCard& card, std::string message)>;

// The inbox, and a mail to each address for every fax it keeps.
std::shared_ptr<const Inbox> MailingInbox(std::shared_ptr<const Inbox> inbox, std::vector<std::string> addresses,
                                          std::string from, PostMail post);

}  // namespace cas
