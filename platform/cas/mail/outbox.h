#pragma once
// The workstation's mails waiting for sendmail: one folder (MAIL in the
// driver's directory), each mail its message (.EML) and a card (.INF) that
// says what it is about for the journal, how often it was tried and when
// it is due. A mail is on disk before Put returns and leaves the folder
// only once sendmail has taken it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cas {

inline constexpr const char* kMailFolderName = "MAIL";

// What the journal says of a mail: the event it is about, to whom.
struct MailCard {
  std::uint16_t handle = 0;
  std::string kind;        // the event's: "receive", "send"
  std::string to;          // the address, for the journal
  std::string number;      // the event's number or remote identification
  int pagesDone = 0, totalPages = 0;
  int tries = 0;           // times sendmail did not take it
  std::int64_t dueAt = 0;  // machine clock seconds; 0: at once
};

class Outbox {
 public:
  explicit Outbox(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& Folder() const { return folder_; }

  // Empty when the mail is on disk, else why not.
  std::string Put(const MailCard& card, std::string_view message) const;

  struct Waiting {
    std::filesystem::path card;  // its .INF
    MailCard about;
  };
  // The mails due by now, oldest first. A message whose card never came
  // (cut off while it was put) is cleared away.
  std::vector<Waiting> Due(std::int64_t now) const;
  // Every mail still waiting, due or not.
  std::size_t Count() const;
  std::optional<std::string> Message(const Waiting& mail) const;
  // sendmail took it.
  void Sent(const Waiting& mail) const;
  // sendmail did not: tried once more, due again then. False when the card
  // cannot be written (it stays due).
  bool Postpone(const Waiting& mail, std::int64_t dueAt) const;

 private:
  std::filesystem::path folder_;
};

// A card's text and back.
std::string CardText(const MailCard& card);
std::optional<MailCard> ParseCard(std::string_view text);

}  // namespace cas
