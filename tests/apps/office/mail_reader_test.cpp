// Mails as mail programs write them, read for faxing: the plain text of an
// alternative, an HTML-only text made plain, pictures of an HTML text left
// out, attachments decoded, names in RFC 2047 and 2231.
#include "apps/office/mail_reader.h"

#include <gtest/gtest.h>

#include "apps/office/html_text.h"
#include "tests/support/host_files.h"

namespace office {
namespace {

std::string Seed(const std::string& name) { return support::ReadSourceFile("fuzz/corpus/mail_in/" + name); }

TEST(MailReader, AMultipartMailGivesItsPlainTextAndItsFiles) {
  const IncomingMail mail = ReadMail(Seed("multipart_pdf.eml"));
  ASSERT_TRUE(mail.error.empty());
  EXPECT_EQ(mail.from.name, "Alice Example");
  EXPECT_EQ(mail.from.address, "alice@example.com");
  // An ASSERT, because the lines below index up to to[3].
  ASSERT_EQ(mail.to.size(), 4u) << "a group's members too";
  EXPECT_EQ(mail.to[0].address, "0201234567@fax.example");
  EXPECT_EQ(mail.to[0].name, "Smith");
  EXPECT_EQ(mail.to[3].name, "Jörg");
  EXPECT_EQ(mail.subject, "Angebot für März");
  EXPECT_EQ(mail.messageId, "m1@office.example");
  // The space before the line break is kept, but no line end follows the last line.
  EXPECT_EQ(mail.text, "Grüße, \nsiehe Anhang.");
  EXPECT_FALSE(mail.textFromHtml);
  ASSERT_EQ(mail.files.size(), 2u);
  EXPECT_EQ(mail.files[0].fileName, "offer.pdf");
  EXPECT_EQ(mail.files[0].mimeType, "application/pdf");
  // The raw PDF header shows that the transfer encoding has been undone; comparing only the start
  // keeps the rest of the file out of the test.
  EXPECT_TRUE(mail.files[0].bytes.starts_with("%PDF-1.4\n"));
  EXPECT_EQ(mail.files[1].fileName, "Nötes.txt");
  EXPECT_EQ(mail.files[1].bytes, "a text file");  // the line end before a boundary is the boundary's
  // Parts that become neither text nor files are reported here in words, so that the sender's
  // missing pieces can be named.
  EXPECT_EQ(mail.passedOver,
            (std::vector<std::string>{"a picture within the mail's HTML text", "a mail attached to the mail"}));
}

TEST(MailReader, AnHtmlOnlyMailIsItsTextWithoutMarkup) {
  const IncomingMail mail = ReadMail(Seed("html_only.eml"));
  ASSERT_TRUE(mail.error.empty());
  EXPECT_TRUE(mail.textFromHtml);
  // An unknown entity stays as it was written, and so does &#99999999;, which lies beyond the last
  // Unicode code point, 1114111. Preformatted text keeps its spaces, and list items become lines
  // that start with a dash.
  EXPECT_EQ(mail.text,
            "Dear customer,\n\nour prices rise by 3% €5 &unknown; &#99999999; on 1 März.\n\n  kept   as it is\n\na b\n\n"
            "- paper\n- toner\n");
  EXPECT_TRUE(mail.files.empty());
}

TEST(MailReader, WhatIsNoMailIsSaid) {
  EXPECT_EQ(ReadMail("").error, "it is no mail message");
  // Only the absence of text and files is required here; the error's wording is left open.
  const IncomingMail broken = ReadMail(Seed("broken.eml"));
  EXPECT_TRUE(broken.text.empty());
  EXPECT_TRUE(broken.files.empty());
}

TEST(HtmlText, BlocksBecomeLinesAndReferencesCharacters) {
  EXPECT_EQ(HtmlText("a<br>b<BR/>c"), "a\nb\nc\n");
  EXPECT_EQ(HtmlText("<h1>Title</h1>text &lt;b&gt; &amp;&quot;"), "Title\n\ntext <b> &\"\n");
  // A < followed by a space or a digit opens no tag and stays in the text.
  EXPECT_EQ(HtmlText("x < y and 1<2"), "x < y and 1<2\n");
  EXPECT_EQ(HtmlText("<STYLE>p{}</style>shown<SCRIPT>hidden</Script>"), "shown\n");
  // An unclosed style element swallows the rest, and an empty result gets no closing line end.
  EXPECT_EQ(HtmlText("<style>never closed"), "");
}

}  // namespace
}  // namespace office
