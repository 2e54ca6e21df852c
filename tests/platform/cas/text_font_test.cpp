// Text pages set in an outline font, and the dot font standing in for it.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/fax_coding.h"
#include "platform/cas/pages/text_font.h"
#include "platform/cas/pages/text_page.h"
#include "tests/support/ink_blots.h"
#include "tests/support/temp_folder.h"

namespace cas {
namespace {

int InkIn(const Bitmap& page, int left, int top, int right, int bottom) {
  int ink = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, page.Height()); ++y)
    for (int x = std::max(left, 0); x < std::min(right, page.Width()); ++x) ink += page.Black(x, y);
  return ink;
}

class FontPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = PageFont({}, 60);
    if (!font_) GTEST_SKIP() << "no monospaced font on this machine";
  }
  // The cell of a column and line on a page of 60 lines.
  struct Cell {
    int left, top, right, bottom;
  };
  Cell CellAt(int column, int line) const {
    const int width = font_->CellWidth();
    const int left = (kFaxWidth - kFontColumns * width) / 2 + column * width;
    const int pitch = (kFineRows - 2 * 72) / 60;
    return {left, 72 + line * pitch, left + width, 72 + (line + 1) * pitch};
  }
  int Ink(const Bitmap& page, const Cell& c) const { return InkIn(page, c.left, c.top, c.right, c.bottom); }

  std::unique_ptr<TextFont> font_;
};

TEST_F(FontPageTest, InkStandsWhereTheTextIsAndNowhereElse) {
  const Bitmap page = RenderTextPage({"HELLO", "", "  X\tY"}, 60, font_.get());
  int inCells = 0;
  for (int column = 0; column < 5; ++column) {
    EXPECT_GT(Ink(page, CellAt(column, 0)), 20) << "column " << column;
    inCells += Ink(page, CellAt(column, 0));
  }
  EXPECT_EQ(InkIn(page, 0, CellAt(0, 1).top, kFaxWidth, CellAt(0, 2).top), 0);  // the empty line
  EXPECT_EQ(Ink(page, CellAt(1, 2)), 0);
  EXPECT_GT(Ink(page, CellAt(2, 2)), 20);
  EXPECT_GT(Ink(page, CellAt(8, 2)), 20);  // the tab stop
  inCells += Ink(page, CellAt(2, 2)) + Ink(page, CellAt(8, 2));
  EXPECT_EQ(InkIn(page, 0, 0, kFaxWidth, kFineRows), inCells);
  // Eighty columns across, the 81st cut.
  const Bitmap wide = RenderTextPage({std::string(81, 'W')}, 60, font_.get());
  EXPECT_GT(Ink(wide, CellAt(79, 0)), 20);
  EXPECT_EQ(InkIn(wide, CellAt(80, 0).left, 0, kFaxWidth, kFineRows), 0);
}

// Legible on the fax: every letter one blot of ink of its own, close
// letters (rnm, ll) never run together, none falls apart; i, j and the
// colon are two each. Lines of a full page keep apart from each other.
TEST_F(FontPageTest, EveryLetterStaysApart) {
  // No zero: some monospaced fonts dot it.
  const std::string line = "The quick brown fox jumps over the lazy dog: 123456789 WAVY rnm illicit";
  int expected = 0;
  for (char c : line) expected += c == ' ' ? 0 : std::string_view("ij:").find(c) != std::string_view::npos ? 2 : 1;
  const Bitmap page = RenderTextPage({line, line, line}, 60, font_.get());
  const auto black = [&](int x, int y) { return page.Black(x, y); };
  EXPECT_EQ(support::InkBlots(kFaxWidth, CellAt(0, 0).top, CellAt(0, 0).bottom, black), expected);
  EXPECT_EQ(support::InkBlots(kFaxWidth, CellAt(0, 0).top, CellAt(0, 2).bottom, black), 3 * expected);
}

// A text page known from its glyphs codes as the page drawn: every row's
// changes the same, where glyphs touch (underlines, rules, blocks) too, and
// once its words are met often enough to be coded as one; a page whose
// glyphs reach out of their cells is left to be drawn.
TEST_F(FontPageTest, ChangesFromTheGlyphsAreThoseOfThePageDrawn) {
  std::string everyByte;
  for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
  const std::string words = "The quick brown fox jumps over the lazy dog.";
  const std::vector<std::vector<std::string>> pages = {
      {words, "\tTabbed\tline", "____----====||||", "", std::string(90, 'M')},
      {everyByte.substr(0, 80), everyByte.substr(80, 80), everyByte.substr(160), "\xC4\xC4\xC4\xDB\xDB\xB0\xB0"},
      {words, "", words, "jumps  over", words, "  ____ ____", "rnm illicit", "\xC4\xC4\xC4 \xC4\xC4\xC4 \xC4\xC4\xC4"},
  };
  for (std::size_t n = 0; n < 2 * pages.size(); ++n) {  // the second time round, their words are met often
    SCOPED_TRACE(n);
    const std::vector<std::string>& lines = pages[n % pages.size()];
    const std::unique_ptr<PageChanges> known = TextPageChanges(lines, 60, *font_);
    if (!known) {
      EXPECT_EQ(n % pages.size(), 1u) << "plain text is known from its glyphs";
      continue;
    }
    const Bitmap drawn = RenderTextPage(lines, 60, font_.get());
    ASSERT_EQ(known->Height(), drawn.Height());
    std::vector<int> changes, expected;
    for (int y = 0; y < drawn.Height(); ++y) {
      changes.resize(static_cast<std::size_t>(drawn.Width()) + 1);
      changes.resize(static_cast<std::size_t>(known->Find(y, changes.data())));
      RowChanges(drawn, y, expected);
      ASSERT_EQ(changes, expected) << "row " << y;
    }
    for (FaxCoding coding : {FaxCoding::kT4TwoD, FaxCoding::kT6})
      EXPECT_EQ(EncodeFaxPage(*known, coding), EncodeFaxPage(drawn, coding));
  }
}

// Set as large as its cell allows, a rule's and a block's glyphs touch
// their neighbours: words of them, coded as one once met often, still code
// as the page drawn.
TEST(TextFontTest, WordsOfTouchingGlyphsCodeAsThePageDrawn) {
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "no DejaVu Sans Mono here";
  const std::unique_ptr<TextFont> font = TextFont::Load(dejavu, 19, 35);
  ASSERT_NE(font, nullptr);
  const std::vector<std::string> lines(4, "\xC4\xC4\xC4 ___ \xC4\xC4\xC4 ___ \xC4\xC4\xC4");
  const Bitmap drawn = RenderTextPage(lines, 60, font.get());
  for (int round = 0; round < 2; ++round) {
    const std::unique_ptr<PageChanges> known = TextPageChanges(lines, 60, *font);
    ASSERT_NE(known, nullptr);
    for (FaxCoding coding : {FaxCoding::kT4TwoD, FaxCoding::kT6})
      EXPECT_EQ(EncodeFaxPage(*known, coding), EncodeFaxPage(drawn, coding));
  }
}

TEST(TextFontTest, GlyphsWiderThanTheirCellsAreDrawn) {
  const std::filesystem::path sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(sans)) GTEST_SKIP() << "no DejaVu Sans here";
  const std::unique_ptr<TextFont> font = PageFont(sans, 60);  // proportional: W is wider than M
  ASSERT_NE(font, nullptr);
  const std::vector<std::string> lines = {"WWWmmm@@@"};
  EXPECT_EQ(TextPageChanges(lines, 60, *font), nullptr);
  const support::TempFolder temp("cas_font");
  std::ofstream(temp.Path() / "W.TXT", std::ios::binary) << lines[0] << "\r\n";
  const DocumentPlan plan = PlanDocuments({{temp.Path() / "W.TXT", 0}}, 60);
  const std::unique_ptr<PageChanges> page = PlannedPageChanges(plan, 0, 60, font.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(EncodeFaxPage(*page, FaxCoding::kT6), EncodeFaxPage(RenderTextPage(lines, 60, font.get()), FaxCoding::kT6));
}

TEST_F(FontPageTest, BytesAreCodePage437) {
  // DBh is the full block, B0h the light shade, E1h the sharp s.
  const Bitmap page = RenderTextPage({"\xDB\xB0\xE1"}, 60, font_.get());
  const Cell block = CellAt(0, 0);
  const int area = (block.right - block.left) * (block.bottom - block.top);
  EXPECT_GT(Ink(page, block), area / 2);
  EXPECT_GT(Ink(page, CellAt(1, 0)), area / 10);
  EXPECT_LT(Ink(page, CellAt(1, 0)), Ink(page, block));
  EXPECT_GT(Ink(page, CellAt(2, 0)), 20);
}

TEST(TextFontTest, WithoutAFontTheDotFontSetsThePage) {
  const support::TempFolder temp("cas_font");
  const std::filesystem::path folder = temp.Path();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "NOTE.TXT", std::ios::binary) << "Dear sir,\r\nthe dot font stands in.\r\n";
  std::ofstream(folder / "NOTAFONT.TTF", std::ios::binary) << "this is text, not a font\n";
  for (const char* font : {"NOSUCH.TTF", "NOTAFONT.TTF"}) {
    SCOPED_TRACE(font);
    EXPECT_EQ(TextFont::Load(folder / font, 19, 35), nullptr);
    const RenderedPages rendered = RenderDocuments({{folder / "NOTE.TXT", 0}}, 60, folder / font);
    ASSERT_EQ(rendered.code, kOk);
    ASSERT_EQ(rendered.pages.size(), 1u);
    const Bitmap dots = RenderTextPage({"Dear sir,", "the dot font stands in."}, 60);
    int differing = 0;
    for (int y = 0; y < kFineRows; ++y)
      for (int x = 0; x < kFaxWidth; ++x) differing += rendered.pages[0].Black(x, y) != dots.Black(x, y);
    EXPECT_EQ(differing, 0);
  }
  std::filesystem::remove_all(folder);
}

TEST(TextFontTest, TheFontSettingIsTheFileUsed) {
  const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "no DejaVu Sans Mono here";
  const std::unique_ptr<TextFont> font = PageFont(dejavu, 60);
  ASSERT_NE(font, nullptr);
  const Bitmap set = RenderTextPage({"Fax"}, 60, font.get());
  const Bitmap dots = RenderTextPage({"Fax"}, 60);
  EXPECT_GT(InkIn(set, 0, 0, kFaxWidth, kFineRows), 0);
  EXPECT_NE(InkIn(set, 0, 0, kFaxWidth, kFineRows), InkIn(dots, 0, 0, kFaxWidth, kFineRows));
}

}  // namespace
}  // namespace cas
