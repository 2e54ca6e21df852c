// `rixo mail-in [--sender ADDRESS] [--recipient ADDRESS] < MESSAGE`: a mail
// server's delivery hands one mail on standard input (mail_in.h).
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "apps/office/user_folder.h"
#include "apps/rixo/commands.h"
#include "apps/rixo/mail_in.h"

namespace rixo {

namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

int RunMailIn(const CommandCall& call) {
  if (!call.args.empty())
    return UsageError(*FindCommand("mail-in"), call.err, "the mail comes on standard input, not as words");
  MailInRequest request;
  std::string message;
  char buffer[65536];
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    message.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    if (message.size() > kMostMailBytes) break;
  }
  request.message = std::move(message);
  // Postfix and Exim say who sent the mail and to whom it was delivered
  // in the environment of the program they deliver to; an alias pipe can
  // pass them as words instead.
  request.envelopeSender = call.words.Has("--sender") ? std::optional(call.words.Text("--sender")) : Environment("SENDER");
  request.recipient = call.words.Text(
      "--recipient", Environment("ORIGINAL_RECIPIENT").value_or(Environment("RECIPIENT").value_or("")));
  request.driveC = call.driveC;
  request.configFolder = office::UserConfigFolder();
  return MailIn(request, HandOverFor(call), call.err);
}

}  // namespace rixo
