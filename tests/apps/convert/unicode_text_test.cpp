// UTF-8 text beyond code page 437 set by the converter: every character
// arrives, box drawing joins, a character no font has is a box named once,
// and a text code page 437 holds stays a page the driver sets.
#include <gtest/gtest.h>

#include "apps/convert/convert.h"
#include "apps/convert/text_pages.h"
#include "platform/cas/pages/text_page.h"
#include "tests/support/documents.h"
#include "tests/support/page_text.h"
#include "tests/support/temp_folder.h"

namespace convert {
namespace {

constexpr int kLines = 60;

class UnicodeText : public ::testing::Test {
 protected:
  Conversion Convert(const std::string& text) {
    support::WriteFile(folder_.Path() / "text.txt", text);
    ConvertOptions options;
    options.linesPerPage = kLines;
    options.note = [this](const std::string& said) { notes_.push_back(said); };
    return ConvertDocument(folder_.Path() / "text.txt", options);
  }
  // Ink in the cell of line n, column c (its width in columns).
  double Ink(const cas::Bitmap& page, int n, int c, int columns = 1) const {
    const cas::TextCell cell = cas::TextCellAt(n, c, kLines, *font_);
    const int pitch = cas::TextLinePitch(kLines);
    int black = 0;
    for (int y = cell.top; y < cell.top + pitch; ++y)
      for (int x = cell.left; x < cell.left + columns * font_->CellWidth(); ++x) black += page.Black(x, y);
    return double(black) / (pitch * columns * font_->CellWidth());
  }

  support::TempFolder folder_{"unicode-text"};
  std::unique_ptr<cas::TextFont> font_ = cas::PageFont({}, kLines);
  std::vector<std::string> notes_;
};

TEST_F(UnicodeText, ATextCodePage437HoldsStaysAPageTheDriverSets) {
  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e, 10 \xC2\xBD %\nsecond line\n";
  const Conversion result = Convert(text);
  ASSERT_FALSE(result.Failed()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  EXPECT_EQ(std::get<TextPage>(result.pages[0]).bytes, std::get<TextPage>(TextPages(text, kLines).pages[0]).bytes);
}

TEST_F(UnicodeText, EveryCharacterArrivesWhereTheDriverWouldSetIt) {
  ASSERT_TRUE(font_);
  // Euro, em dash, o slash, times, Greek, Cyrillic, and a CJK character of two columns.
  const Conversion result = Convert("12,50 \xE2\x82\xAC \xE2\x80\x94 \xC3\xB8 \xC3\x97 \xCE\xA9 \xD0\x96 \xE4\xBD\xA0!\n");
  ASSERT_FALSE(result.Failed()) << result.error;
  ASSERT_EQ(result.pages.size(), 1u);
  const cas::Bitmap& page = std::get<PicturePage>(result.pages[0]).bits;
  const support::PageReader reader(*font_, kLines);
  const std::string line = reader.Read(page).at(0);
  EXPECT_EQ(line.substr(0, 6), "12,50 ") << "set in the driver's cells and font";
  EXPECT_EQ(line.find('?'), std::string::npos) << line;
  for (int column : {6, 8, 10, 12, 14, 16}) EXPECT_GT(Ink(page, 0, column), 0.03) << "column " << column;
  EXPECT_GT(Ink(page, 0, 18, 1), 0.03) << "both halves of the wide character";
  EXPECT_GT(Ink(page, 0, 19, 1), 0.03) << "both halves of the wide character";
  EXPECT_EQ(line.substr(20), "!") << "after two columns";
  EXPECT_TRUE(notes_.empty()) << notes_.front();
}

TEST_F(UnicodeText, BoxDrawingJoinsFromLineToLineAndCellToCell) {
  ASSERT_TRUE(font_);
  // A box of light lines, and one of double lines below it.
  const Conversion result = Convert(
      "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n\xE2\x94\x82 \xE2\x94\x82\n\xE2\x94\x94\xE2\x94\x80\xE2\x94\x98\n"
      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x9D\n");
  ASSERT_FALSE(result.Failed()) << result.error;
  const cas::Bitmap& page = std::get<PicturePage>(result.pages[0]).bits;
  const int pitch = cas::TextLinePitch(kLines), cell = font_->CellWidth();
  const cas::TextCell first = cas::TextCellAt(0, 0, kLines, *font_);
  // Down the left side from the middle of line 0 to the middle of line 2, every row inked.
  const int x = first.left + cell / 2;
  for (int y = first.top + pitch / 2; y <= first.top + 2 * pitch + pitch / 2; ++y)
    ASSERT_TRUE(page.Black(x, y) || page.Black(x - 1, y)) << "a gap at row " << y - first.top;
  // Across the top from the middle of column 0 to the middle of column 2.
  for (int across = first.left + cell / 2; across <= first.left + 2 * cell + cell / 2; ++across)
    ASSERT_TRUE(page.Black(across, first.top + pitch / 2) || page.Black(across, first.top + pitch / 2 - 1))
        << "a gap at column " << across - first.left;
  EXPECT_EQ(Ink(page, 1, 1), 0.0) << "the inside stays paper";
}

TEST_F(UnicodeText, ACharacterNoFontHasIsABoxNamedOnce) {
  // A private-use character: no font of the machine has one.
  const Conversion result = Convert("a \xEE\x80\x80 b \xEE\x80\x80 \xE2\x82\xAC\n");
  ASSERT_FALSE(result.Failed()) << result.error;
  const cas::Bitmap& page = std::get<PicturePage>(result.pages[0]).bits;
  EXPECT_GT(Ink(page, 0, 2), 0.05);
  EXPECT_GT(Ink(page, 0, 6), 0.05);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(notes_[0], "U+E000 (\xEE\x80\x80) is in no installed font; it is drawn as a box");
}

}  // namespace
}  // namespace convert
