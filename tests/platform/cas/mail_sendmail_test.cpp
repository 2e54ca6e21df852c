// Mails handed to the system's sendmail: the message whole on its standard
// input, recipients only from the message's headers, and every way it can
// fail said in one line; mails composed with GMime read back as mail-in
// reads them.
#include <gtest/gtest.h>

#include <random>

#include "apps/office/mail_reader.h"
#include "platform/cas/mail/mail_message.h"
#include "platform/cas/mail/sendmail.h"
#include "tests/support/sendmail_stand_in.h"

namespace cas {
namespace {

TEST(Sendmail, TheMessageGoesWholeOnStandardInputAndTheRecipientsFromItsHeaders) {
  support::SendmailStandIn sendmail;
  std::string message = "To: someone@example.com\nSubject: big\n\n";
  for (int i = 0; i < 40000; ++i) message += "line " + std::to_string(i) + " of a long mail that fills the pipe\n";
  const SendmailResult result = RunSendmail(sendmail.Program(), message);
  EXPECT_TRUE(result.taken) << result.problem;
  const auto mails = sendmail.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].args, "-i\n-t\n");
  EXPECT_EQ(mails[0].message, message);
}

TEST(Sendmail, EveryWayItFailsIsSaidInOneLine) {
  support::SendmailStandIn sendmail;
  sendmail.Refuse(true);
  EXPECT_EQ(RunSendmail(sendmail.Program(), "To: a@b\n\nx\n").problem,
            "sendmail ended with status 75: 451 4.3.0 the mail system is busy, try later");
  EXPECT_EQ(RunSendmail("sendmail", "x").problem, "the sendmail program \"sendmail\" is no absolute path");
  support::TempFolder folder;
  EXPECT_EQ(RunSendmail(folder.Path() / "none", "x").problem,
            "sendmail " + (folder.Path() / "none").string() + " cannot be run: No such file or directory");
  // One that never ends, and never reads its input.
  support::WriteFile(folder.Path() / "stuck", "#!/bin/sh\nexec sleep 30\n");
  // Without the execute bit the script could not be started, and the test would meet that failure
  // instead of the time limit.
  chmod((folder.Path() / "stuck").c_str(), 0755);
  // 1 MiB overfills the pipe of a program that never reads, so the time limit has to cover the
  // writing as well as the wait for the end. The problem gives the limit in whole seconds: 300 ms
  // reads as 0 s.
  const SendmailResult stuck = RunSendmail(folder.Path() / "stuck", std::string(1 << 20, 'x'), std::chrono::milliseconds(300));
  EXPECT_FALSE(stuck.taken);
  EXPECT_EQ(stuck.problem, "sendmail " + (folder.Path() / "stuck").string() + " did not end within 0 s");
  EXPECT_TRUE(sendmail.Mails().empty());
}

TEST(MailMessage, AComposedMailReadsBackWithItsHeadersTextAndAttachment) {
  std::string pdf(20000, '\0');
  std::mt19937 random(7);
  // The fixed seed gives the same bytes on each run, zeros, line ends and bytes above 127 among
  // them, so damage by the transfer encoding would show.
  for (char& c : pdf) c = static_cast<char>(random());
  OutgoingMail mail;
  mail.from = {"Fax Workstation", "fax@example.com"};
  mail.to = {{"Jörg Müller", "joerg@example.com"}};
  mail.subject = "Fax von Jörg, 2 Seiten";
  mail.inReplyTo = "1234@mail.example.com";
  mail.autoSubmitted = "auto-replied";
  mail.body = "Grüße aus dem Büro.\nA line that is long enough to be folded by nothing at all, since text is text.\n";
  mail.attachments.push_back({"2026-12-22_14-05-09_BRANCH_OFFICE.pdf", "application/pdf", pdf});
  const std::string composed = ComposeMail(mail);
  // The id was given without angle brackets: ComposeMail adds them, and puts the one id into both
  // In-Reply-To and References.
  for (const char* header : {"\nAuto-Submitted: auto-replied\n", "\nIn-Reply-To: <1234@mail.example.com>\n",
                             "\nReferences: <1234@mail.example.com>\n", "Content-Transfer-Encoding: base64"})
    EXPECT_NE(composed.find(header), std::string::npos) << header << "\n" << composed.substr(0, 800);
  EXPECT_EQ(composed.find("Jörg"), std::string::npos) << "headers are RFC 2047 encoded";
  EXPECT_EQ(composed.find('\r'), std::string::npos) << "the sendmail interface takes LF line ends";

  const office::IncomingMail read = office::ReadMail(composed);
  ASSERT_TRUE(read.error.empty());
  EXPECT_EQ(read.subject, mail.subject);
  EXPECT_EQ(read.from.address, "fax@example.com");
  ASSERT_EQ(read.to.size(), 1u);
  EXPECT_EQ(read.to[0].name, "Jörg Müller");
  EXPECT_EQ(read.text, mail.body);
  ASSERT_EQ(read.files.size(), 1u);
  EXPECT_EQ(read.files[0].fileName, "2026-12-22_14-05-09_BRANCH_OFFICE.pdf");
  EXPECT_EQ(read.files[0].mimeType, "application/pdf");
  EXPECT_EQ(read.files[0].bytes, pdf);
}

}  // namespace
}  // namespace cas
