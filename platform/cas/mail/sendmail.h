#pragma once
// The system's mail interface: a message handed to the sendmail program
// (Postfix, Exim and the rest all give one), which takes it from there.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace cas {

inline constexpr const char* kDefaultSendmail = "/usr/sbin/sendmail";

struct SendmailResult {
  bool taken = false;   // sendmail ended with status 0
  std::string problem;  // why not, one line: its status and the first line it said
};

// Runs `program -i -t` (the recipients from the message's own headers,
// never from a command line) with the message on its standard input; no
// shell, and no descriptor of ours but the pipes goes with it. One that
// has not ended within `limit` is killed.
SendmailResult RunSendmail(const std::filesystem::path& program, std::string_view message,
                           std::chrono::milliseconds limit = std::chrono::seconds(120));

}  // namespace cas
