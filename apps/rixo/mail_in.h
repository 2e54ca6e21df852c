#pragma once
// `rixo mail-in`: one mail, as a mail server's delivery hands it on (a
// .forward or an alias pipe), faxed: the number from the recipient's local
// part or the subject, the text and the attachments that can be faxed as
// pages, the sender on the cover sheet; its sender answered by mail, at
// once when it cannot be faxed, else once the fax's events have ended (the
// running workstation watches its journal for them). Only senders of the
// allow list are faxed for.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "apps/rixo/send_command.h"

namespace rixo {

// Exit codes as a mail server takes them (sysexits.h): 75 has it keep the
// mail and deliver it again later.
inline constexpr int kMailInDone = 0;        // faxed, or answered
inline constexpr int kMailInUsage = 64;
inline constexpr int kMailInNoMail = 65;      // not a mail, or too large
inline constexpr int kMailInTryLater = 75;    // no workstation, no answer, no way to answer now
inline constexpr int kMailInRefused = 77;     // a sender not allowed

// A mail larger than this is refused.
inline constexpr std::size_t kMostMailBytes = 32 << 20;

struct MailInRequest {
  std::string message;                        // the mail, as it came
  std::optional<std::string> envelopeSender;  // the mail server's (SENDER, --sender); "" for a bounce
  std::string recipient;                      // the address it was delivered to (RECIPIENT, --recipient)
  std::filesystem::path driveC;
  std::filesystem::path configFolder;
};

int MailIn(const MailInRequest& request, const HandOverFunction& handOver, std::ostream& err);

}  // namespace rixo
