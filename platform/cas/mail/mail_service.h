#pragma once
// The workstation's mail, on a thread of its own beside the driver: the
// outbox's mails handed to sendmail when due (one it does not take is
// tried again mail-retry-minutes later, as often as it takes), the
// answers to faxes that came by mail made once the journal shows their
// events ended, and a journal line for every mail that went or did not.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/cas/driver/journal.h"
#include "platform/cas/inbox/inbox.h"
#include "platform/cas/mail/outbox.h"

namespace cas {

struct MailSetup {
  std::filesystem::path folder;   // the outbox and the answer requests: MAIL in the driver's directory
  std::filesystem::path journal;  // the driver's journal
  std::filesystem::path sendmail = "/usr/sbin/sendmail";
  std::string from;               // the From of our mails; empty: sendmail's
  int retryMinutes = 10;
  std::function<std::int64_t()> now;  // machine clock seconds
  // A request unanswered this long is answered with what is known.
  std::int64_t answerGivenUpSeconds = 7 * 24 * 3600;
};

class MailService {
 public:
  explicit MailService(MailSetup setup);
  ~MailService();
  MailService(const MailService&) = delete;
  MailService& operator=(const MailService&) = delete;

  // The thread: a round at once, then every `every` and whenever a mail is
  // posted. Stop waits for the round under way.
  void Start(std::chrono::milliseconds every = std::chrono::seconds(2));
  void Stop();

  // A mail to go: put in the outbox now, or, when that cannot be done,
  // kept and put at the next round.
  void Post(const MailCard& card, std::string message);
  // The inbox, mailing each fax it keeps to these addresses.
  std::shared_ptr<const Inbox> Mailing(std::shared_ptr<const Inbox> inbox, std::vector<std::string> addresses);

  // One round, on the caller's thread: answers whose events have ended,
  // mails kept back, then every mail due.
  void RunOnce();
  const Outbox& Mails() const { return outbox_; }

 private:
  void AnswerEnded();
  void PutKept();
  void SendDue();
  void Journal(const MailCard& card, bool sent, const std::string& text, const std::string& note);

  MailSetup setup_;
  Outbox outbox_;
  std::mutex mutex_;  // kept_, unjournalled_, stop_, kicked_
  std::condition_variable wake_;
  std::deque<std::pair<MailCard, std::string>> kept_;
  std::deque<JournalEntry> unjournalled_;
  bool stop_ = false;
  bool kicked_ = false;
  std::mutex round_;  // one round at a time
  std::thread thread_;
};

}  // namespace cas
