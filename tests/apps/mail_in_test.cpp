// `rixo mail-in`'s choices, with the hand-over recorded instead of made:
// the number from the delivered-to address, the mail's recipients or the
// subject; the allow list by address and by domain; the request for the
// answer left for the workstation, naming the events and what was faxed.
#include "apps/rixo/mail_in.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "monitor/monitor_settings.h"
#include "platform/cas/mail/answer_requests.h"
#include "tests/support/host_files.h"
#include "tests/support/sendmail_stand_in.h"
#include "tests/support/temp_folder.h"

namespace rixo {
namespace {

class MailInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::WriteFile(C() / "CAS" / "CAS.INI", "sendmail = " + sendmail_.Program().string() + "\n");
    monitor::MonitorSettings settings{};
    settings.pageDirectory.Assign("C:\\RIXO\\FAX\\");
    std::string bytes(sizeof settings, '\0');
    // DORIN.INI is the struct's own bytes, not text, so its content follows the memory layout of
    // MonitorSettings.
    std::memcpy(bytes.data(), &settings, sizeof settings);
    support::WriteFile(C() / "RIXO" / "FAX" / "DORIN.INI", bytes);
    support::WriteFile(config_.Path() / "rixo.conf", "mail-in-allow = alice@example.com, @office.example\nmail-in-cover = no\n");
  }
  std::filesystem::path C() const { return drive_.Path() / "C"; }

  int MailIn(const std::string& headers, const std::string& recipient, std::optional<std::string> sender = {}) {
    MailInRequest request;
    // The headers passed in must end with a line break, since Content-Type follows directly; the
    // empty line after it starts the body.
    request.message = headers + "Content-Type: text/plain\n\nHello.\n";
    request.envelopeSender = std::move(sender);
    request.recipient = recipient;
    request.driveC = C();
    request.configFolder = config_.Path();
    handedTo_.clear();
    ids_.clear();
    std::ostringstream err;
    // The namespace is spelled out because a bare MailIn would find this fixture's own method
    // first.
    const int code = rixo::MailIn(
        request,
        [&](const std::string& document, const std::string& destination, const std::string& id) {
          handedTo_.push_back(destination);
          ids_.push_back(id);
          // The 7 in this text is what the first test finds again as the stored request's handle.
          return HandOverAnswer{0, "Queued as event 7: " + document + " to " + destination + "\n", ""};
        },
        err);
    said_ = err.str();
    return code;
  }

  support::TempFolder drive_{"mail-in-drive"};
  support::TempFolder config_{"mail-in-config"};
  support::SendmailStandIn sendmail_;
  std::vector<std::string> handedTo_;
  std::vector<std::string> ids_;
  std::string said_;
};

TEST_F(MailInTest, TheNumberComesFromTheAddressTheRecipientsOrTheSubject) {
  struct Case {
    std::string headers, recipient, handedTo, subject;
  };
  for (const Case& c : {
           Case{"To: Smith <0201234567@fax.example>\nSubject: Offer\n", "0201234567@fax.example", "0201234567@Smith", "Offer"},
           Case{"To: fax+0201-234567@example.com\nSubject: Offer\n", "fax+0201-234567@example.com", "0201234567", "Offer"},
           Case{"To: Fax <fax@example.com>, Smith <02015@fax.example>\nSubject: Offer\n", "", "02015@Smith", "Offer"},
           Case{"To: fax@example.com\nSubject: 0201 234567: Prices\n", "fax@example.com", "0201234567", "Prices"},
           Case{"To: fax@example.com\nSubject: +49 201 234567\n", "fax@example.com", "+49201234567", ""},
       }) {
    ASSERT_EQ(MailIn("From: alice@example.com\n" + c.headers, c.recipient, "alice@example.com"), kMailInDone) << said_;
    EXPECT_EQ(handedTo_, std::vector<std::string>{c.handedTo}) << c.headers;
    const std::vector<cas::StoredRequest> requests = cas::ReadRequests(C() / "CAS" / "MAIL");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request.handles, std::vector<std::uint16_t>{7});
    EXPECT_EQ(requests[0].request.subject, c.subject);
    EXPECT_EQ(requests[0].request.to.address, "alice@example.com");
    EXPECT_EQ(requests[0].request.faxed, std::vector<std::string>{"the mail's text (1 page)"});
    // Without this the next case would find two requests and fail its count.
    std::filesystem::remove(requests[0].file);
  }
  // No number anywhere: answered at once, nothing handed over.
  EXPECT_EQ(MailIn("From: alice@example.com\nTo: fax@example.com\nSubject: Prices 0201\n", "fax@example.com"), kMailInDone);
  // The 0201 at the end of the subject is not taken for a fax number.
  EXPECT_TRUE(handedTo_.empty());
  ASSERT_EQ(sendmail_.Mails().size(), 1u);
  EXPECT_NE(sendmail_.Mails()[0].message.find("Subject: Fax not sent: Prices 0201"), std::string::npos);
}

// Delivered again (the mail server tries later after a 75), the same mail
// carries the same request id, so the workstation queues it once.
TEST_F(MailInTest, AMailsHandOversCarryARequestIdOfItsMessageId) {
  const std::string headers = "From: alice@example.com\nTo: 0201234567@fax.example\nMessage-ID: <m1@example.com>\n";
  ASSERT_EQ(MailIn(headers, "0201234567@fax.example"), kMailInDone) << said_;
  ASSERT_EQ(ids_.size(), 1u);
  const std::string first = ids_[0];
  EXPECT_TRUE(first.starts_with("mail-")) << first;
  // Five characters of "mail-" and sixteen more.
  EXPECT_EQ(first.size(), 21u);
  ASSERT_EQ(MailIn(headers, "0201234567@fax.example"), kMailInDone);
  // MailIn emptied ids_, so this compares the second delivery's single id with the first one's.
  EXPECT_EQ(ids_, std::vector<std::string>{first});
  ASSERT_EQ(MailIn("From: alice@example.com\nTo: 0201234567@fax.example\nMessage-ID: <m2@example.com>\n",
                   "0201234567@fax.example"),
            kMailInDone);
  EXPECT_NE(ids_, std::vector<std::string>{first});
}

TEST_F(MailInTest, OnlyAllowedSendersAreFaxedFor) {
  struct Case {
    std::string from;
    std::optional<std::string> sender;
    int code;
  };
  for (const Case& c : {
           Case{"Alice <ALICE@Example.COM>", std::nullopt, kMailInDone},
           Case{"bob@office.example", "bob@office.example", kMailInDone},
           Case{"bob@office.example", "bob@evil-office.example", kMailInRefused},
           Case{"bob@sub.office.example", std::nullopt, kMailInRefused},
           Case{"alice@example.com.evil.example", std::nullopt, kMailInRefused},
           Case{"Undisclosed recipients:;", std::nullopt, kMailInRefused},
       }) {
    EXPECT_EQ(MailIn("From: " + c.from + "\nTo: 0201234567@fax.example\n", "0201234567@fax.example", c.sender), c.code)
        << c.from << "\n" << said_;
    EXPECT_EQ(handedTo_.size(), c.code == kMailInDone ? 1u : 0u) << c.from;
  }
  EXPECT_TRUE(sendmail_.Mails().empty()) << "a refused sender is not answered";
}

}  // namespace
}  // namespace rixo
