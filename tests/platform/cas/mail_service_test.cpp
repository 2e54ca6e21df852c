// The workstation's mail: a mail sendmail does not take stays in the
// outbox, journalled, until a later round gets it through; a received fax
// is mailed with its inbox PDF; a fax that came by mail is answered once
// all its events have ended, never from a journal line before it.
#include <gtest/gtest.h>

#include "apps/office/mail_reader.h"
#include "platform/cas/driver/journal.h"
#include "platform/cas/inbox/inbox_files.h"
#include "platform/cas/mail/answer_requests.h"
#include "platform/cas/mail/mail_service.h"
#include "platform/cas/mail/received_fax_mail.h"
#include "platform/cas/pages/pcx.h"
#include "platform/pc/clock.h"
#include "tests/support/sendmail_stand_in.h"

namespace cas {
namespace {

const std::int64_t kNow = pc::Clock::ToEpoch({2026, 12, 22, 14, 5, 9});

class MailServiceTest : public ::testing::Test {
 protected:
  // Each call describes the same folder and journal, so a second service built from it carries on
  // with what the first one left.
  MailSetup MailSetupHere() {
    MailSetup setup;
    setup.folder = folder_.Path() / "MAIL";
    setup.journal = folder_.Path() / "JOURNAL.TXT";
    setup.sendmail = sendmail_.Program();
    setup.from = "fax@example.com";
    setup.retryMinutes = 10;
    // Reads now_ at each call rather than copying it, so a test that moves now_ also moves the
    // time of a service already built. The fixture has to outlive the service for this.
    setup.now = [this] { return now_; };
    return setup;
  }
  std::vector<JournalEntry> Journal() const { return ReadJournal(folder_.Path() / "JOURNAL.TXT"); }
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this function, not
  // the test that called it.
  void Journal(const JournalEntry& entry) const { ASSERT_TRUE(AppendJournal(folder_.Path() / "JOURNAL.TXT", entry)); }

  support::TempFolder folder_{"mail-service"};
  support::SendmailStandIn sendmail_;
  std::int64_t now_ = kNow;
};

TEST_F(MailServiceTest, AMailSendmailDoesNotTakeIsJournalledAndSentAtALaterRound) {
  MailService service(MailSetupHere());
  sendmail_.Refuse(true);
  const MailCard card{12, "receive", "me@example.com", "0201 555", 2, 2, 0, 0};
  service.Post(card, "To: me@example.com\nSubject: fax\n\nhello\n");
  service.RunOnce();
  EXPECT_EQ(service.Mails().Count(), 1u);
  std::vector<JournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].kind, "mail");
  EXPECT_EQ(journal[0].outcome, JournalOutcome::kUnmailed);
  EXPECT_EQ(journal[0].handle, 12);
  EXPECT_EQ(journal[0].destination, "me@example.com");
  EXPECT_EQ(journal[0].text, "sendmail ended with status 75: 451 4.3.0 the mail system is busy, try later");
  // The next try is the time of the failure plus retryMinutes, shown without seconds: 14:05:09 and
  // 10 minutes give 14:15.
  EXPECT_EQ(journal[0].note, "received fax 12; next try 2026-12-22 14:15");

  sendmail_.Refuse(false);
  service.RunOnce();  // not due yet
  EXPECT_TRUE(sendmail_.Mails().empty());
  // Exactly the retry interval, to the second: a mail is due as soon as its time is reached, not
  // only after it.
  now_ += 10 * 60;
  // A new service, as after a restart: the outbox is on disk.
  MailService again(MailSetupHere());
  again.RunOnce();
  ASSERT_EQ(sendmail_.Mails().size(), 1u);
  EXPECT_EQ(sendmail_.Mails()[0].message, "To: me@example.com\nSubject: fax\n\nhello\n");
  EXPECT_EQ(again.Mails().Count(), 0u);
  journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[1].outcome, JournalOutcome::kMailed);
  EXPECT_EQ(journal[1].text, "Mailed to me@example.com");
  // The refused try and the one that went through. The count outlives the first service, and the
  // round that came too early did not add to it.
  EXPECT_EQ(journal[1].tries, 2);
}

TEST_F(MailServiceTest, AReceivedFaxIsMailedWithTheInboxPdfAndWhoSentIt) {
  support::TempFolder pages;
  ReceivedFax fax{42, {2026, 12, 22, 14, 5, 9}, "BRANCH OFFICE", "0201 555", {}, 0};
  for (int page = 1; page <= 2; ++page) {
    const std::vector<std::uint8_t> pcx = EncodePcx(ReceivedPage(page), 196);
    const std::filesystem::path file = pages.Path() / ("R" + std::to_string(page) + ".PCX");
    support::WriteFile(file, {reinterpret_cast<const char*>(pcx.data()), pcx.size()});
    fax.pages.push_back(file);
  }
  std::vector<std::pair<MailCard, std::string>> posted;
  // The wrapper lets the plain inbox keep the fax first, then posts one message for each
  // recipient, in the order given. Here the posts are only collected, so no sendmail runs.
  const auto inbox = MailingInbox(MakeInboxFiles(), {"me@example.com", "boss@example.com"}, "fax@example.com",
                                  [&](const MailCard& card, std::string message) { posted.emplace_back(card, message); });
  const KeptFax kept = inbox->Keep(fax, folder_.Path() / "Inbox");
  ASSERT_EQ(kept.files.size(), 2u) << kept.error;
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].first.to, "me@example.com");
  EXPECT_EQ(posted[1].first.to, "boss@example.com");
  EXPECT_EQ(posted[0].first.handle, 42);
  EXPECT_EQ(posted[0].first.totalPages, 2);

  const office::IncomingMail mail = office::ReadMail(posted[0].second);
  EXPECT_EQ(mail.subject, "Fax from BRANCH OFFICE (0201 555), 2 pages");
  EXPECT_EQ(mail.from.address, "fax@example.com");
  for (const char* line : {"From:      BRANCH OFFICE\n", "Number:    0201 555\n", "Pages:     2\n",
                           "Received:  2026-12-22 14:05:09\n", "Event:     42\n"})
    EXPECT_NE(mail.text.find(line), std::string::npos) << line << mail.text;
  EXPECT_NE(mail.text.find(kept.files[1].string()), std::string::npos) << "where the inbox keeps it";
  ASSERT_EQ(mail.files.size(), 1u);
  EXPECT_EQ(mail.files[0].fileName, "2026-12-22_14-05-09_BRANCH_OFFICE.pdf");
  // The second of the kept files is the PDF. The attachment must equal it byte for byte, so it is
  // the inbox's own file that is mailed and not another drawing of the pages.
  EXPECT_EQ(mail.files[0].bytes, support::ReadFile(kept.files[1]));

  // A fax the inbox could not keep is not mailed: there is no PDF.
  posted.clear();
  // A plain file stands where the inbox folder should be, so nothing can be kept below it and Keep
  // returns no files.
  support::WriteFile(folder_.Path() / "full", "");
  EXPECT_TRUE(inbox->Keep(fax, folder_.Path() / "full").files.empty());
  EXPECT_TRUE(posted.empty());
}

// A line dated one minute after the request's askedAt, which is where the 14:06 in the expected
// answer comes from. The total is fixed at 3 pages; done and tries supply the other numbers the
// answers quote.
JournalEntry Line(std::uint16_t handle, JournalOutcome outcome, Code code, int done, int tries) {
  JournalEntry e;
  e.when = kNow + 60;
  e.handle = handle;
  e.kind = "send";
  e.outcome = outcome;
  e.destination = "Smith";
  e.number = "0201234567";
  e.pagesDone = done;
  e.totalPages = 3;
  e.tries = tries;
  e.code = code;
  e.text = code == -645 ? "Exceeded maximum dialing retries" : "No error";
  return e;
}

AnswerRequest Request(std::vector<std::uint16_t> handles) {
  AnswerRequest r;
  r.to = {"Alice", "alice@example.com"};
  r.subject = "Offer";
  r.messageId = "m1@example.com";
  r.destination = "Smith, 0201234567";
  r.handles = std::move(handles);
  r.askedAt = kNow;
  r.faxed = {"a cover sheet (1 page)", "offer.pdf (2 pages)"};
  r.skipped = {"report.docx is not a kind of file that can be faxed"};
  return r;
}

TEST(Answers, TheSenderHearsOnceEveryEventHasEnded) {
  using O = JournalOutcome;
  // One request and the journal lines since its hand-over. While givenUp is false, a handle
  // without an ended line holds the whole answer back; when it is true, the answer goes out and
  // calls that event's outcome unknown.
  struct Case {
    std::vector<std::uint16_t> handles;
    std::vector<JournalEntry> since;
    bool givenUp;
    const char* subject;  // nullptr: no answer yet
    const char* says;
  };
  // A retry line does not end an event: in the first case the ended line after it decides, with 3
  // of 3 pages and 2 calls. An ended line alone does not mean success either, since its code must
  // be 0. A cancelled fax counts as not sent even though 1 of its 3 pages had gone, while one sent
  // event out of two makes the subject "partly sent".
  for (const Case& c : {
           Case{{12}, {Line(12, O::kRetry, -645, 0, 1), Line(12, O::kEnded, 0, 3, 2)}, false,
                "Fax sent to Smith, 0201234567: Offer", "The fax, event 12: sent, 3 of 3 pages, 2 calls, 2026-12-22 14:06.\n"},
           Case{{12}, {Line(12, O::kEnded, -645, 0, 3)}, false, "Fax not sent to Smith, 0201234567: Offer",
                "event 12: not sent: Exceeded maximum dialing retries (CAS code -645) after 3 calls; 0 of 3 pages went"},
           Case{{12}, {Line(12, O::kRetry, -645, 0, 1)}, false, nullptr, ""},
           Case{{12, 13}, {Line(12, O::kEnded, 0, 3, 1)}, false, nullptr, ""},
           Case{{12, 13}, {Line(12, O::kEnded, 0, 3, 1)}, true, "Fax partly sent to Smith, 0201234567: Offer",
                "Fax 2 of 2, event 13: no outcome known"},
           Case{{12}, {Line(12, O::kEnded, kAborted, 1, 1)}, false, "Fax not sent to Smith, 0201234567: Offer",
                "not sent: cancelled at the workstation (1 of 3 pages had gone)"},
       }) {
    const std::optional<OutgoingMail> answer = AnswerFor(Request(c.handles), c.since, c.givenUp);
    if (!c.subject) {
      // The streamed body is evaluated only when the expectation fails, that is when there is an
      // answer, so an empty optional is not dereferenced.
      EXPECT_FALSE(answer) << answer->body;
      continue;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->subject, c.subject);
    EXPECT_NE(answer->body.find(c.says), std::string::npos) << answer->body;
    EXPECT_NE(answer->body.find("Faxed:\n  a cover sheet (1 page)\n  offer.pdf (2 pages)\n"), std::string::npos);
    EXPECT_NE(answer->body.find("Not faxed:\n  report.docx is not"), std::string::npos);
    EXPECT_EQ(answer->inReplyTo, "m1@example.com");
    EXPECT_EQ(answer->autoSubmitted, "auto-replied");
  }
}

TEST_F(MailServiceTest, ARequestIsAnsweredFromTheJournalLinesAfterItsHandOverOnly) {
  // Event 12 of an earlier day ended before the hand-over: not this one.
  Journal(Line(12, JournalOutcome::kEnded, -645, 0, 3));
  AnswerRequest request = Request({12});
  std::error_code ec;
  // The journal's size in bytes marks the hand-over: lines before this offset do not count.
  // Without it the first round would take the old -645 line for event 12 and report the fax as not
  // sent. The old line has to be appended before the size is taken.
  request.journalFrom = std::filesystem::file_size(folder_.Path() / "JOURNAL.TXT", ec);
  ASSERT_EQ(WriteRequest(folder_.Path() / "MAIL", request), "");
  EXPECT_EQ(ReadRequests(folder_.Path() / "MAIL").size(), 1u);
  MailService service(MailSetupHere());
  service.RunOnce();
  EXPECT_TRUE(sendmail_.Mails().empty());

  Journal(Line(12, JournalOutcome::kEnded, kCompleted, 3, 1));
  // One round does it all: it finds the ended line, composes the answer and hands it to sendmail.
  service.RunOnce();
  ASSERT_EQ(sendmail_.Mails().size(), 1u);
  const office::IncomingMail answer = office::ReadMail(sendmail_.Mails()[0].message);
  EXPECT_EQ(answer.subject, "Fax sent to Smith, 0201234567: Offer");
  ASSERT_EQ(answer.to.size(), 1u);
  EXPECT_EQ(answer.to[0].address, "alice@example.com");
  EXPECT_EQ(answer.from.address, "fax@example.com");
  // The request leaves the disk once it is answered, which is why the next round sends nothing
  // more.
  EXPECT_TRUE(ReadRequests(folder_.Path() / "MAIL").empty());
  service.RunOnce();
  EXPECT_EQ(sendmail_.Mails().size(), 1u) << "answered once";
  EXPECT_EQ(Journal().back().outcome, JournalOutcome::kMailed);
  EXPECT_EQ(Journal().back().note, "outcome of fax 12 sent by mail");
}

TEST(AnswerRequests, ARequestReadsBackAsItWasWritten) {
  const AnswerRequest request = Request({12, 13});
  const std::optional<AnswerRequest> read = ParseRequest(RequestText(request));
  ASSERT_TRUE(read);
  // The two are compared by their text, so this covers the fields that RequestText writes.
  EXPECT_EQ(RequestText(*read), RequestText(request));
  // One bad handle refuses the whole request instead of keeping the 12 before it; a request
  // without a "to" line is refused as well.
  EXPECT_FALSE(ParseRequest("to = a@b\nhandles = 12 x\n"));
  EXPECT_FALSE(ParseRequest("handles = 12\n"));
}

}  // namespace
}  // namespace cas
