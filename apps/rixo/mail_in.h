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

// Its exit codes, kMailIn..., are in exit_codes.h.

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
