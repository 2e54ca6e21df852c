// Cover sheets: the template's fields filled, long values wrapped under
// their field, a template that cannot be filled refused with the reason,
// and the page read back from its pixels in the driver's font.
#include "apps/office/cover_sheet.h"

#include <gtest/gtest.h>

#include "platform/cas/pages/text_page.h"
#include "tests/support/host_files.h"
#include "tests/support/page_text.h"
#include "tests/support/temp_folder.h"

namespace office {
namespace {

// Fills cover sheet templates with one set of sample fields and checks the lines, the errors and
// the drawn page. FillCover takes the template's text, a name for it that turns up in errors, and
// the fields; it gives back lines or an error. LoadCoverTemplate finds the text to fill, and
// RenderCover draws the finished lines, which PageReader turns back into text. Tests that need
// other values change their own copy of Fields().
CoverFields Fields() {
  CoverFields f;
  f.toName = "Smith & Sons";
  f.toNumber = "0201 234567";
  f.fromName = "Fax User";
  f.fromFaxId = "+49 201 999";
  f.date = "03.01.2027";
  f.time = "14:05";
  f.pages = 4;
  f.subject = "Offer 2027/17";
  f.note = "Please sign page 3 and fax it back.\nThank you!";
  return f;
}

TEST(CoverSheet, TheDefaultTemplateTakesEveryField) {
  const CoverText cover = FillCover(DefaultCoverTemplate(), "default", Fields());
  ASSERT_TRUE(cover.error.empty()) << cover.error;
  // Joined with line breaks, so that a search can also show that a line ends where it should and
  // which line comes next.
  const std::string text = [&] {
    std::string all;
    for (const std::string& line : cover.lines) all += line + "\n";
    return all;
  }();
  // The note's second line starts at the same column as its first: a line break in a value goes on
  // under its field.
  for (const char* line : {"   To:        Smith & Sons\n", "   Fax:       0201 234567\n", "   From:      Fax User\n",
                           "   Fax ID:    +49 201 999\n", "   Date:      03.01.2027  14:05\n",
                           "   Pages:     4, this cover sheet included\n", "   Subject:   Offer 2027/17\n",
                           "   Please sign page 3 and fax it back.\n   Thank you!\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  // The rules are the PC's double line, in code page 437.
  EXPECT_NE(text.find(std::string(78, '\xCD')), std::string::npos);
}

TEST(CoverSheet, ALongValueWrapsUnderItsFieldAndTheTextAfterItStays) {
  CoverFields f = Fields();
  f.subject = "The quarterly report of the northern branches, with the figures of December";
  f.note = "x";
  const CoverText cover = FillCover("Re: {subject} (draft)\n{{{note}}}\n", "t", f);
  ASSERT_TRUE(cover.error.empty()) << cover.error;
  ASSERT_EQ(cover.lines.size(), 3u);
  // "Re: " takes 4 columns, the subject up to "of" 66 and " (draft)" 8, together 78. With "
  // December" it would be 87, over the 80 of a page, so that word moves down, indented by the 4
  // columns of "Re: ".
  EXPECT_EQ(cover.lines[0], "Re: The quarterly report of the northern branches, with the figures of (draft)");
  EXPECT_EQ(cover.lines[1], "    December");
  // "{{" gives a brace, "{note}" the x and "}}" the closing brace.
  EXPECT_EQ(cover.lines[2], "{x}");
  for (const std::string& line : cover.lines) EXPECT_LE(line.size(), 80u);
}

TEST(CoverSheet, ATemplateThatCannotBeFilledIsRefusedWithTheReason) {
  struct Case {
    std::string text;
    std::string error;
  };
  // 61 empty lines and the one with the x make 62.
  const std::string tooLong = std::string(61, '\n') + "x\n";
  for (const Case& c : {
           Case{"To: {to-nmae}\n",
                "no field {to-nmae} in t line 1; the fields are {date} {from-fax-id} {from-name} {note} {pages} "
                "{subject} {time} {to-name} {to-number}"},
           Case{"\nTo: {to-name\n", "a { without its } in t line 2 (write {{ for a brace)"},
           Case{"a}b\n", "a } without its { in t line 1 (write }} for a brace)"},
           Case{std::string(81, '='), "t line 1 is 81 columns wide, more than the 80 of a page"},
           Case{tooLong, "the cover sheet takes 62 lines, more than the 60 of a page (t; a shorter note?)"},
       }) {
    const CoverText cover = FillCover(c.text, "t", Fields());
    EXPECT_EQ(cover.error, c.error);
    // A refused template gives no lines at all, not those filled before the error.
    EXPECT_TRUE(cover.lines.empty());
  }
}

TEST(CoverSheet, TheTemplateIsTheChosenFileThenTheFoldersThenOurs) {
  support::TempFolder folder;
  EXPECT_EQ(LoadCoverTemplate("", folder.Path()).text, DefaultCoverTemplate());
  support::WriteFile(folder.Path() / "cover.txt", "mine {to-name}\n");
  EXPECT_EQ(LoadCoverTemplate("", folder.Path()).text, "mine {to-name}\n");
  support::WriteFile(folder.Path() / "other.txt", "other\n");
  // The chosen file wins although the folder holds a cover.txt as well.
  const CoverTemplate chosen = LoadCoverTemplate(folder.Path() / "other.txt", folder.Path());
  EXPECT_EQ(chosen.text, "other\n");
  EXPECT_EQ(chosen.source, (folder.Path() / "other.txt").string());
  // A chosen file that is missing is an error; cover.txt does not step in for it.
  EXPECT_NE(LoadCoverTemplate(folder.Path() / "gone.txt", folder.Path()).error.find("cannot be read"),
            std::string::npos);
}

// What the fax says is read from its pixels, cell by cell, in the font.
TEST(CoverSheet, ThePageSaysWhatTheFieldsHold) {
  // The font is made for kCoverLines lines to a page, and the reader has to be given the same
  // number to find the cells.
  const std::unique_ptr<cas::TextFont> font = cas::PageFont("", kCoverLines);
  if (!font) GTEST_SKIP() << "no monospaced font on this machine";
  CoverFields f = Fields();
  f.toName = "Jörg Müller";  // code page 437 has both
  const CoverText cover = FillCover(DefaultCoverTemplate(), "default", f);
  ASSERT_TRUE(cover.error.empty());
  const convert::PicturePage page = RenderCover(cover.lines, font.get());
  EXPECT_EQ(page.bits.Width(), cas::kFaxWidth);
  EXPECT_EQ(page.bits.Height(), cas::kFineRows);
  EXPECT_EQ(page.verticalDpi, 196);
  const std::vector<std::string> read = support::PageReader(*font, kCoverLines).Read(page.bits);
  std::vector<std::string> meant = cover.lines;
  // The expected lines lose their trailing blanks to match what the reader returns. For a line of
  // blanks the search gives npos, and npos + 1 is 0, so all of it is erased.
  for (std::string& line : meant) line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_EQ(read, meant);
  // A fixed expectation beside the comparison: ö is 0x94 and ü 0x81 in code page 437.
  EXPECT_NE(std::find(read.begin(), read.end(), "   To:        J\x94rg M\x81ller"), read.end());
}

}  // namespace
}  // namespace office
