// Fax by mail and received faxes by mail, with the real rixo and a sendmail
// stand-in that keeps what it is given: a multipart mail with a PDF, an
// HTML-only mail and forged senders piped into `rixo mail-in` as a mail
// server's delivery does, the faxes read back from the pages the station
// received, the answers read from the mails that went out; and a fax that
// rings in mailed on with its PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "apps/office/mail_reader.h"
#include "monitor/monitor_settings.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/text_page.h"
#include "tests/support/documents.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/page_text.h"
#include "tests/support/running_workstation.h"
#include "tests/support/sendmail_stand_in.h"
#include "tests/support/tmux_session.h"

namespace rixo {
namespace {

// Pipes mails into the real rixo binary and follows them to the pages a station receives and the
// answers that go out. SetUp writes the settings, a test starts the workstation where it needs
// one, and MailIn runs the command and brings back its exit code and output as a Said. Faxing and
// answering go on after that command has ended, so Received and MailsOut look again and again for
// up to 60 seconds. On a timeout they return what they have, and the tests check the count before
// they index.
struct Said {
  int code = -1;
  std::string text;
};

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Places past the end read as 0, which fills up the last group. The cast to unsigned char
    // matters: a negative char would spread its sign bits over the other bytes of n.
    const auto at = [&](std::size_t j) { return j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0u; };
    const unsigned n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    // A group short of bytes ends in "=" signs: "M" is 0x4D, its 24 bits give the digits 19 and
    // 16, and the result is "TQ==".
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    // Breaks the line after 76 characters, the longest MIME allows. A full line and its break take
    // 77, so the sizes to break at are 76, 153 and so on; 76 is a multiple of 4, so no group steps
    // over one.
    if (out.size() % 77 == 76) out += '\n';
  }
  return out;
}

// The body must begin with its own Content-Type header and an empty line, because the headers
// written here are still open. The Message-ID is the same for each mail; the tests look for it in
// the answer's In-Reply-To.
std::string Mail(const std::string& from, const std::string& to, const std::string& subject, const std::string& body) {
  return "From: " + from + "\nTo: " + to + "\nSubject: " + subject +
         "\nMessage-ID: <m1@office.example>\nDate: Mon, 4 Jan 2027 09:00:00 +0100\nMIME-Version: 1.0\n" + body;
}

class MailEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // casIni_ comes last so that a test can add lines of its own. It is empty when the test
    // framework calls SetUp, so a test that fills it has to call SetUp once more.
    support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI", "time-scale = 10000\nfax-id = +49 201 999\nsendmail = " +
                                                             sendmail_.Program().string() +
                                                             "\nmail-from = fax@office.example\n" + casIni_);
    monitor::MonitorSettings settings{};
    settings.pageDirectory.Assign("C:\\RIXO\\FAX\\");
    std::string bytes(sizeof settings, '\0');
    // The settings file holds the raw bytes of the struct, so the string must be exactly as long
    // as the struct.
    std::memcpy(bytes.data(), &settings, sizeof settings);
    support::WriteFile(ws_.DriveC() / "RIXO" / "FAX" / "DORIN.INI", bytes);
    // The command finds this file because MailIn points XDG_CONFIG_HOME at config_. The two
    // allowed entries are parted by a blank here, not by a comma.
    support::WriteFile(config_.Path() / "rixo" / "rixo.conf", "mail-in-allow = alice@example.com @office.example\n");
  }

  // `rixo mail-in` as a mail server runs it from a .forward: the mail on
  // standard input, who sent it and to whom in the environment.
  Said MailIn(const std::string& message, const std::string& sender, const std::string& recipient) const {
    // The mail goes through a file, so quotes and line breaks in it never meet the shell.
    support::WriteFile(files_.Path() / "message.eml", message);
    // "-" leaves SENDER out altogether, while an empty string sets it to nothing, which is how a
    // bounce arrives. Both addresses are put between single quotes and so must not hold one.
    const std::string env = sender == "-" ? "" : "SENDER='" + sender + "' ";
    const std::string out = support::Shell(ws_.Env() + "XDG_CONFIG_HOME=" + config_.Path().string() + " " + env +
                                           "RECIPIENT='" + recipient + "' " + RIXO_BINARY + " mail-in < " +
                                           support::Quoted(files_.Path() / "message.eml") + " 2>&1; echo \"code $?\"");
    // The exit code is read from the line the shell echoes last: "code 77" gives 77. Searching
    // from the end keeps the same word in the command's own output from being taken for it; with
    // no such line the code is -1.
    const std::size_t at = out.rfind("code ");
    return {at == std::string::npos ? -1 : std::stoi(out.substr(at + 5)), out.substr(0, at)};
  }

  // The one fax the station received, once it holds so many pages.
  std::vector<cas::Bitmap> Received(std::size_t pages) const {
    // Stays empty until a file with exactly the asked number of pages can be read, so a fax with
    // fewer pages is waited on, not returned.
    std::vector<cas::Bitmap> fax;
    support::Eventually(
        [&] {
          // With an error code, a folder that cannot be opened yet gives an empty loop and another
          // try instead of an exception.
          std::error_code ec;
          for (const auto& entry : std::filesystem::directory_iterator(ws_.Remote(), ec))
            if (auto read = cas::ReadFaxTiff(entry.path()); read && read->size() == pages) fax = std::move(*read);
          return !fax.empty();
        },
        std::chrono::seconds(60));
    return fax;
  }

  std::vector<support::SendmailStandIn::Kept> MailsOut(std::size_t count) const {
    std::vector<support::SendmailStandIn::Kept> mails;
    // Each look replaces the list, so mails beyond the count are returned too and fail the
    // callers' exact size check.
    support::Eventually([&] { return (mails = sendmail_.Mails()).size() >= count; }, std::chrono::seconds(60));
    return mails;
  }

  // Looks for this one file name; an event under another number would go unnoticed.
  bool Queued() const { return std::filesystem::exists(ws_.DriveC() / "CAS" / "QUEUE" / "E00001.CTL"); }

  std::string casIni_;
  support::SendmailStandIn sendmail_;
  support::RunningWorkstation ws_;
  support::TempFolder config_{"rixo-config"};
  support::TempFolder files_{"mail-files"};
};

// Compares whole lines, so the blanks in front of a cover sheet's fields count.
bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(MailEndToEnd, AMailWithAPdfIsFaxedWithItsTextAndTheSenderHearsTheOutcome) {
  // PageReader below must get the same font and the same 60 lines, as it reads the text back from
  // the pixels.
  const std::unique_ptr<cas::TextFont> font = cas::PageFont("", 60);
  if (!font) GTEST_SKIP() << "no monospaced font on this machine";
  const std::filesystem::path pdf = support::MakePdf(files_.Path(), "offer", 2);
  ASSERT_FALSE(pdf.empty());
  // The line break before the closing boundary is needed because Base64 ends without one unless
  // its last line is exactly full.
  const std::string message = Mail("Alice Example <alice@example.com>", "Smith <0201234567@fax.example>", "Offer",
                                    "Content-Type: multipart/mixed; boundary=\"b1\"\n\n"
                                    "--b1\nContent-Type: text/plain; charset=utf-8\n\n"
                                    "Please find our offer attached.\n"
                                    "--b1\nContent-Type: application/pdf; name=\"offer.pdf\"\n"
                                    "Content-Disposition: attachment; filename=\"offer.pdf\"\n"
                                    "Content-Transfer-Encoding: base64\n\n" +
                                        Base64(support::ReadFile(pdf)) + "\n--b1--\n");
  // The workstation has to run before the mail is delivered; without one mail-in ends with 75.
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Said said = MailIn(message, "alice@example.com", "0201234567@fax.example");
  ASSERT_EQ(said.code, 0) << said.text;

  const std::vector<cas::Bitmap> fax = Received(4);
  ASSERT_EQ(fax.size(), 4u) << "the cover, the text and the PDF's two pages";
  const support::PageReader reader(*font, 60);
  const std::vector<std::string> cover = reader.Read(fax[0]);
  // Name and number come from the To header, "Smith" and the part before the @. The page count
  // takes in the cover itself: 1 + 1 + 2 = 4.
  for (const char* line : {"   To:        Smith", "   Fax:       0201234567", "   Subject:   Offer",
                           "   Pages:     4, this cover sheet included",
                           "   Sent by mail from Alice Example <alice@example.com>"})
    EXPECT_TRUE(Holds(cover, line)) << line;
  EXPECT_TRUE(Holds(reader.Read(fax[1]), "Please find our offer attached."));

  const auto mails = MailsOut(1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].args, "-i\n-t\n");
  const office::IncomingMail answer = office::ReadMail(mails[0].message);
  EXPECT_EQ(answer.subject, "Fax sent to Smith, 0201234567: Offer");
  ASSERT_EQ(answer.to.size(), 1u);
  EXPECT_EQ(answer.to[0].address, "alice@example.com");
  // This is mail-from out of CAS.INI, not the address the mail was sent to.
  EXPECT_EQ(answer.from.address, "fax@office.example");
  EXPECT_NE(mails[0].message.find("In-Reply-To: <m1@office.example>"), std::string::npos);
  EXPECT_NE(answer.text.find("sent, 4 of 4 pages, 1 call"), std::string::npos) << answer.text;
  EXPECT_NE(answer.text.find("  offer.pdf (2 pages)\n"), std::string::npos) << answer.text;
}

TEST_F(MailEndToEnd, AnHtmlOnlyMailIsFaxedAsTheTextItShowsToTheNumberInItsSubject) {
  const std::unique_ptr<cas::TextFont> font = cas::PageFont("", 60);
  if (!font) GTEST_SKIP() << "no monospaced font on this machine";
  const std::string message =
      Mail("bob@office.example", "Fax <fax@example.com>", "0201 234567: Prices",
           "Content-Type: text/html; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
           "<html><head><style>p { color: red }</style><title>x</title></head><body>\n"
           "<p>Dear customer,</p><p>our prices&nbsp;rise by 3&#37; on 1 M=E4rz.</p>\n"
           "<ul><li>paper</li><li>toner</li></ul><script>alert(1)</script></body></html>\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Said said = MailIn(message, "bob@office.example", "fax@example.com");
  ASSERT_EQ(said.code, 0) << said.text;
  const std::vector<cas::Bitmap> fax = Received(2);
  ASSERT_EQ(fax.size(), 2u);
  const support::PageReader reader(*font, 60);
  EXPECT_TRUE(Holds(reader.Read(fax[0]), "   Subject:   Prices"));
  EXPECT_TRUE(Holds(reader.Read(fax[0]), "   Fax:       0201 234567"));
  const std::vector<std::string> text = reader.Read(fax[1]);
  // The whole page is compared, so any text from the style, title or script elements would show up
  // here. Paragraphs are parted by an empty line and list items get a dash; &#37; becomes %, and
  // =E4, an ä in ISO 8859-1, becomes 0x84, its place in code page 437.
  EXPECT_EQ(text, (std::vector<std::string>{"Dear customer,", "", "our prices rise by 3% on 1 M\x84rz.", "", "- paper",
                                            "- toner"}));
  ASSERT_EQ(MailsOut(1).size(), 1u);
  EXPECT_EQ(office::ReadMail(sendmail_.Mails()[0].message).subject, "Fax sent to 0201 234567: Prices");
}

TEST_F(MailEndToEnd, ForgedAndUnknownSendersAreRefusedAndNothingIsFaxedOrMailed) {
  // With a workstation running, an empty queue at the end is due to the refusals and not to a
  // failed hand-over.
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const std::string body = "Content-Type: text/plain\n\nPay me.\n";
  // The code is 77 (EX_NOPERM) for a sender who is not allowed. A bounce ends with 0, so the mail
  // server counts it as delivered and sends nothing back.
  struct Case {
    std::string from, sender;
    int code;
    std::string says;
  };
  for (const Case& c : {
           // The From header says alice, the mail server knows better.
           Case{"Alice <alice@example.com>", "mallory@evil.example", 77, "mail from \"mallory@evil.example\" is not faxed"},
           Case{"Mallory <mallory@evil.example>", "-", 77, "mail from \"mallory@evil.example\" is not faxed"},
           Case{"Alice <alice@example.com>", "alice@example.com.evil.example", 77, "is not faxed"},
           // A bounce: answered by nobody.
           Case{"MAILER-DAEMON@example.com", "", 0, "a mail without a sender (a bounce) is not faxed"},
       }) {
    const Said said = MailIn(Mail(c.from, "0201234567@fax.example", "Invoice", body), c.sender, "0201234567@fax.example");
    EXPECT_EQ(said.code, c.code) << said.text;
    EXPECT_NE(said.text.find(c.says), std::string::npos) << said.text;
  }
  EXPECT_FALSE(Queued());
  EXPECT_TRUE(sendmail_.Mails().empty());
}

TEST_F(MailEndToEnd, WithoutAWorkstationTheMailWaitsAndOneWithoutANumberIsAnsweredAtOnce) {
  const std::string faxable = Mail("alice@example.com", "0201234567@fax.example", "Hello", "Content-Type: text/plain\n\nHi\n");
  // No workstation was started, so this ends with 75 (EX_TEMPFAIL), and no answer goes out for a
  // mail that will come again.
  const Said later = MailIn(faxable, "alice@example.com", "0201234567@fax.example");
  EXPECT_EQ(later.code, 75) << later.text << "no workstation runs: the mail server keeps the mail";
  EXPECT_NE(later.text.find("deliver the mail again later"), std::string::npos) << later.text;
  EXPECT_TRUE(sendmail_.Mails().empty());

  const std::string noNumber = Mail("alice@example.com", "fax@example.com", "Hello", "Content-Type: text/plain\n\nHi\n");
  const Said said = MailIn(noNumber, "alice@example.com", "fax@example.com");
  EXPECT_EQ(said.code, 0) << said.text;
  // No waiting is needed: without a workstation it is mail-in itself that sends this answer,
  // before it ends.
  const auto mails = sendmail_.Mails();
  ASSERT_EQ(mails.size(), 1u);
  const office::IncomingMail answer = office::ReadMail(mails[0].message);
  EXPECT_EQ(answer.subject, "Fax not sent: Hello");
  EXPECT_NE(answer.text.find("it names no fax number"), std::string::npos) << answer.text;
  EXPECT_NE(mails[0].message.find("In-Reply-To: <m1@office.example>"), std::string::npos);
  EXPECT_FALSE(Queued());
}

// A mail server goes by sysexits: words it does not take are 64 (EX_USAGE)
// however they are wrong, never the other commands' 2, which it would take
// for something else.
TEST_F(MailEndToEnd, WordsMailInDoesNotTakeEndWithTheMailServersUsageCode) {
  const std::string mail = Mail("alice@example.com", "0201234567@fax.example", "Hello", "Content-Type: text/plain\n\nHi\n");
  support::WriteFile(files_.Path() / "message.eml", mail);
  // An unknown option, two values that are not taken, an option without its value and a stray
  // word. They reach the shell unquoted, so "--wait 0" arrives as two words.
  for (const char* words : {"--bogus", "--wait 0", "--drive Q", "--sender", "0201234567"}) {
    const std::string out = support::Shell(ws_.Env() + "XDG_CONFIG_HOME=" + config_.Path().string() + " " + RIXO_BINARY +
                                           " mail-in " + words + " < " + support::Quoted(files_.Path() / "message.eml") +
                                           " 2>&1; echo \"code $?\"");
    EXPECT_NE(out.find("usage: rixo mail-in"), std::string::npos) << words << ": " << out;
    EXPECT_NE(out.find("code 64\n"), std::string::npos) << words << ": " << out;
  }
  EXPECT_FALSE(Queued());
}

TEST_F(MailEndToEnd, AReceivedFaxIsMailedOnWithItsPdfAndTheInboxKeepsIt) {
  casIni_ = "mail-received-to = me@office.example\n";
  // Writes CAS.INI again, now with the mail-received-to line, before the workstation starts.
  SetUp();
  support::WriteFile(files_.Path() / "letter.txt", "Dear Sir,\n\nthe goods left today.\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const std::string out = support::Shell(ws_.Env() + RIXO_BINARY + " call-in --from '0201 555' --ident 'BRANCH OFFICE' " +
                                         support::Quoted(files_.Path() / "letter.txt") + " 2>&1; echo \"code $?\"");
  ASSERT_NE(out.find("code 0"), std::string::npos) << out;
  const auto mails = MailsOut(1);
  ASSERT_EQ(mails.size(), 1u);
  const office::IncomingMail mail = office::ReadMail(mails[0].message);
  EXPECT_EQ(mail.subject, "Fax from BRANCH OFFICE (0201 555), 1 page");
  ASSERT_EQ(mail.to.size(), 1u);
  EXPECT_EQ(mail.to[0].address, "me@office.example");
  // "Received:" is looked for without its value, which changes with the time of the run.
  for (const char* line : {"From:      BRANCH OFFICE\n", "Number:    0201 555\n", "Pages:     1\n", "Received:  "})
    EXPECT_NE(mail.text.find(line), std::string::npos) << line << mail.text;
  ASSERT_EQ(mail.files.size(), 1u);
  std::filesystem::path pdf;
  // The Inbox lies beside drive C, not on it.
  for (const auto& entry : std::filesystem::directory_iterator(ws_.DriveC().parent_path() / "Inbox"))
    if (entry.path().extension() == ".pdf") pdf = entry.path();
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(mail.files[0].fileName, pdf.filename().string());
  // The attachment must match the file in the Inbox byte for byte, which also shows that mailing
  // it on left that file in place.
  EXPECT_EQ(mail.files[0].bytes, support::ReadFile(pdf));
  EXPECT_NE(support::ReadFile(ws_.DriveC() / "CAS" / "JOURNAL.TXT").find("\tmail\tmailed\tme@office.example\t"),
            std::string::npos);
}

}  // namespace
}  // namespace rixo
