/*
 * Works in rounds, run by the thread from Start or by a direct RunOnce: answers and kept mails go
 * into the outbox first, so that the sending step can take them in the same round. Mails that
 * could not be put and journal lines that could not be written wait in memory for a later round.
 * round_ is taken before mutex_, which guards those queues and the flags and is not held while
 * sendmail runs.
 */
#include "platform/cas/mail/mail_service.h"

#include "platform/cas/mail/answer_requests.h"
#include "platform/cas/mail/mail_files.h"
#include "platform/cas/mail/mail_message.h"
#include "platform/cas/mail/received_fax_mail.h"
#include "platform/cas/mail/sendmail.h"

namespace cas {

namespace {

constexpr std::size_t kMostUnjournalled = 1000;


// What the journal's note says a mail is about.
std::string About(const MailCard& card) {
  return card.kind == "receive" ? "received fax " + std::to_string(card.handle)
                                : "outcome of fax " + std::to_string(card.handle) + " sent by mail";
}

}  // namespace

// outbox_ reads the folder from setup_, since the parameter has been moved from by then; setup_
// must stay declared before outbox_.
MailService::MailService(MailSetup setup) : setup_(std::move(setup)), outbox_(setup_.folder) {}

MailService::~MailService() { Stop(); }

void MailService::Start(std::chrono::milliseconds every) {
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this, every] {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      lock.unlock();
      RunOnce();
      lock.lock();
      // The condition is tested before sleeping, so a Post made during the round, while the lock
      // was free, brings the next round at once.
      wake_.wait_for(lock, every, [this] { return stop_ || kicked_; });
      kicked_ = false;
    }
  });
}

void MailService::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void MailService::Post(const MailCard& card, std::string message) {
  const std::string error = outbox_.Put(card, message);
  // Journal locks mutex_ itself, and the mutex is not recursive, so this has to come before the
  // lock below.
  if (!error.empty()) Journal(card, false, error, About(card) + "; kept, put again at the next round");
  std::lock_guard lock(mutex_);
  if (!error.empty()) kept_.emplace_back(card, std::move(message));
  kicked_ = true;
  wake_.notify_all();
}

std::shared_ptr<const Inbox> MailService::Mailing(std::shared_ptr<const Inbox> inbox, std::vector<std::string> addresses) {
  if (addresses.empty()) return inbox;
  return MailingInbox(std::move(inbox), std::move(addresses), setup_.from,
                      [this](const MailCard& card, std::string message) { Post(card, std::move(message)); });
}

void MailService::RunOnce() {
  std::lock_guard round(round_);
  AnswerEnded();
  PutKept();
  SendDue();
  std::lock_guard lock(mutex_);
  while (!unjournalled_.empty() && AppendJournal(setup_.journal, unjournalled_.front())) unjournalled_.pop_front();
}

void MailService::AnswerEnded() {
  const std::vector<StoredRequest> requests = ReadRequests(setup_.folder);
  for (const StoredRequest& stored : requests) {
    const AnswerRequest& request = stored.request;
    const bool givenUp = setup_.now() - request.askedAt > setup_.answerGivenUpSeconds;
    std::optional<OutgoingMail> answer = AnswerFor(request, JournalSince(setup_.journal, request.journalFrom), givenUp);
    if (!answer) continue;
    answer->from.address = setup_.from;
    // The destination fills the card's number; the last zero is dueAt, which makes the answer due
    // at once.
    const MailCard card{request.handles.front(), "send", request.to.address, request.destination, 0, 0, 0, 0};
    // The answer is in the outbox before its request goes, so that it is
    // made once at most and sent at least once.
    const std::string message = ComposeMail(*answer);
    // After a failed put the request stays on disk and the next round composes the answer again,
    // so nothing goes into kept_.
    if (!outbox_.Put(card, message).empty()) continue;
    std::error_code ec;
    std::filesystem::remove(stored.file, ec);
  }
}

void MailService::PutKept() {
  std::unique_lock lock(mutex_);
  while (!kept_.empty()) {
    // Copied, because the lock is released for the disk write. Post may append meanwhile, but
    // entries are removed here alone, under round_, so the front is still the same one afterwards.
    auto [card, message] = kept_.front();
    lock.unlock();
    const bool put = outbox_.Put(card, message).empty();
    lock.lock();
    if (!put) return;
    kept_.pop_front();
  }
}

void MailService::SendDue() {
  for (const Outbox::Waiting& mail : outbox_.Due(setup_.now())) {
    {
      // Asked before each mail, so that Stop need not wait for the whole list; the rest stay in
      // the outbox.
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    const std::optional<std::string> message = outbox_.Message(mail);
    SendmailResult result = message ? RunSendmail(setup_.sendmail, *message)
                                    : SendmailResult{false, "its message is missing from " + setup_.folder.string()};
    if (result.taken) {
      outbox_.Sent(mail);
      Journal(mail.about, true, "Mailed to " + mail.about.to, About(mail.about));
      continue;
    }
    if (!message) {  // nothing to try again with
      outbox_.Sent(mail);
      Journal(mail.about, false, result.problem, About(mail.about) + "; given up");
      continue;
    }
    const std::int64_t next = setup_.now() + static_cast<std::int64_t>(setup_.retryMinutes) * 60;
    outbox_.Postpone(mail, next);
    Journal(mail.about, false, result.problem, About(mail.about) + "; next try " + MinuteText(next));
  }
}

void MailService::Journal(const MailCard& card, bool sent, const std::string& text, const std::string& note) {
  JournalEntry entry;
  entry.when = setup_.now();
  entry.handle = card.handle;
  entry.kind = "mail";
  entry.outcome = sent ? JournalOutcome::kMailed : JournalOutcome::kUnmailed;
  entry.destination = card.to;
  entry.number = card.number;
  entry.pagesDone = card.pagesDone;
  entry.totalPages = card.totalPages;
  // card.tries counts earlier failures, so a mail refused twice is journalled as try 3. Postpone
  // raises its own copy, not this card.
  entry.tries = card.tries + 1;
  entry.text = text;
  entry.note = note;
  std::lock_guard lock(mutex_);
  // While older lines wait, a new one queues behind them to keep the order; once 1000 wait,
  // further lines are dropped.
  if (unjournalled_.empty() && AppendJournal(setup_.journal, entry)) return;
  if (unjournalled_.size() < kMostUnjournalled) unjournalled_.push_back(std::move(entry));
}

}  // namespace cas
