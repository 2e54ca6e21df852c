// How documents become pages, and the PCX pages the device makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/cas/pages/documents.h"
#include "platform/cas/pages/page_length.h"
#include "platform/cas/driver/packed_time.h"
#include "platform/cas/pages/pcx.h"
#include "platform/cas/pages/text_page.h"
#include "platform/pc/clock.h"
#include "tests/support/temp_folder.h"

namespace cas {
namespace {

// Checks the steps between a document and its pixels: splitting text into pages, drawing the
// characters, the bitmap operations underneath, PCX encoding and decoding, and the pages made by a
// scan, with packed dates at the end. Most expectations are worked out independently of the code
// under test, by counting bytes, looking for ink or drawing pixel by pixel. The text helper here
// makes lines of 8 bytes each, line ending included, so page sizes in bytes follow from line
// counts.
std::vector<std::uint8_t> Lines(int count, const std::string& extra = "") {
  std::string text;
  for (int i = 0; i < count; ++i) text += "a line\r\n";
  text += extra;
  return {text.begin(), text.end()};
}

TEST(PagesTest, TextIsPagedByLinesAndFormFeeds) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> text;
    std::size_t pages;
  };
  // Five lines are far below the 60 of a page, so only the form feed can make the second page.
  const std::vector<std::uint8_t> feed = [] {
    std::vector<std::uint8_t> t = Lines(3, "\f");
    const std::vector<std::uint8_t> more = Lines(2);
    t.insert(t.end(), more.begin(), more.end());
    return t;
  }();
  for (const Case& c : {Case{"empty", {}, 1}, Case{"one line", Lines(1), 1}, Case{"exactly a page", Lines(60), 1},
                        Case{"a line over", Lines(61), 2}, Case{"no last newline", Lines(60, "tail"), 2},
                        Case{"two pages", Lines(120), 2}, Case{"form feed", feed, 2},
                        Case{"form feed at the end", Lines(3, "\f"), 1},
                        Case{"DOS end of file", Lines(2, "\x1A" "garbage\r\n"), 1}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextPageBytes(c.text, 60).size(), c.pages);
  }
  const std::vector<std::int32_t> bytes = TextPageBytes(Lines(61), 60);
  EXPECT_EQ(bytes[0], 60 * 8);
  EXPECT_EQ(bytes[1], 8);
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PagesTest, LongLinesGoOnInTheNextLine) {
  const std::string a80(80, 'a'), b40(40, 'b');
  struct Case {
    const char* what;
    std::string text;
    int linesPerPage;
    std::vector<std::vector<std::string>> pages;
  };
  // Lines wrap at 80 columns, and a wrapped part takes up a line of its page. With two lines to a
  // page, "x" and the 80 a's fill the first, so the 40 b's move to the second. In the tab case, 75
  // characters and a tab reach column 80, which sends "z" to the next line.
  const Case cases[] = {
      {"exactly the width", a80 + "\r\nx\r\n", 60, {{a80, "x"}}},
      {"120 characters", a80 + b40 + "\r\n", 60, {{a80, b40}}},
      {"three page lines", a80 + a80 + "cc", 60, {{a80, a80, "cc"}}},
      {"the rest on the next page", "x\r\n" + a80 + b40 + "\r\ny", 2, {{"x", a80}, {b40, "y"}}},
      {"a tab to the edge", std::string(75, 'a') + "\tz", 60, {{std::string(75, 'a') + "\t", "z"}}},
      {"a form feed after a wrap", a80 + "b\fc", 60, {{a80, "b"}, {"c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TextPage> pages = SplitText(Bytes(c.text), c.linesPerPage);
    ASSERT_EQ(pages.size(), c.pages.size());
    std::int32_t bytes = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(pages[p].lines, c.pages[p]) << "page " << p + 1;
      bytes += pages[p].bytes;
    }
    // Each byte of the text belongs to exactly one page, line endings included, except form feeds,
    // which no page counts. In the last case the pages hold 80 + 1 and 1 bytes, and the form feed
    // makes up the 83.
    EXPECT_EQ(bytes + static_cast<std::int32_t>(std::count(c.text.begin(), c.text.end(), '\f')),
              static_cast<std::int32_t>(c.text.size()));
  }
  // The wrapped part's bytes count on the page that shows them.
  EXPECT_EQ(TextPageBytes(Bytes("x\r\n" + a80 + b40 + "\r\ny"), 2),
            (std::vector<std::int32_t>{3 + 80, 40 + 2 + 1}));
}

// A send reads each text page again from its file when it draws it: the
// page's bytes alone make the page the whole text made, whatever stood
// before them (a wrapped line, a form feed, a page-sized block of reading).
TEST(PagesTest, APlannedPageReadAgainIsThePageOfTheWholeText) {
  const std::string a80(80, 'a'), b40(40, 'b');
  std::string long_text;
  for (int i = 0; long_text.size() < 150'000; ++i) long_text += std::string(static_cast<std::size_t>(i % 130), 'x') + (i % 7 ? "\r\n" : "\f");
  const std::string texts[] = {
      "", "x\r\n" + a80 + b40 + "\r\ny", a80 + "b\fc", "one\r\ntwo\r\n\f\f", std::string(75, 'a') + "\tz\r\n\t\tq",
      "a\r\nb\r\n\x1A" "after the end\r\n", long_text,
  };
  support::TempFolder folder;
  const std::filesystem::path file = folder.Path() / "TEXT.TXT";
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    std::ofstream(file, std::ios::binary) << text;
    const std::vector<TextPage> whole = SplitText(Bytes(text), 2);
    const DocumentPlan plan = PlanDocuments({{file, 0}}, 2);
    ASSERT_EQ(plan.code, kOk);
    ASSERT_EQ(plan.pages.size(), whole.size());
    // Of a long text, the pages across a block of reading.
    const auto checked = [&](const TextPage& page) { return whole.size() < 50 || page.start >> 16 != page.end >> 16; };
    for (std::size_t p = 0; p < whole.size(); ++p) {
      if (!checked(whole[p])) continue;
      ASSERT_EQ(DrawPlannedPage(plan, static_cast<int>(p), 2, nullptr), RenderTextPage(whole[p].lines, 2)) << "page " << p + 1;
    }
  }
}

// The columns of a page that hold ink, as the leftmost and rightmost x.
std::pair<int, int> InkColumns(const Bitmap& page) {
  // A page without ink keeps these starting values, so a right edge of -1 means blank.
  int left = page.Width(), right = -1;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (page.Black(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

TEST(TextPageTest, CharactersStandInTheirColumns) {
  // The first column's ink is the reference: subtracting it cancels the margin and the blank part
  // of the character's own cell.
  const int left = InkColumns(RenderTextPage({"I"}, 60)).first;
  const int cell = InkColumns(RenderTextPage({" I"}, 60)).first - left;
  EXPECT_GT(cell, 0);
  EXPECT_EQ(InkColumns(RenderTextPage({"\tI"}, 60)).first - left, 8 * cell);
  // After three characters the tab still leads to column 8, not eight columns further on.
  EXPECT_EQ(InkColumns(RenderTextPage({"abc\tI"}, 60)).second, InkColumns(RenderTextPage({"\tI"}, 60)).second);
  EXPECT_EQ(InkColumns(RenderTextPage({"", "   "}, 60)).second, -1);  // blanks leave no ink
  EXPECT_LT(InkColumns(RenderTextPage({std::string(200, 'W')}, 60)).second, kFaxWidth);
}

TEST(TextPageTest, ALongPageSetsEveryLine) {
  // With 200 lines to a page the line spacing has to shrink for the last ones to fit.
  const Bitmap page = RenderTextPage(std::vector<std::string>(200, "x"), 200);
  int lowest = -1;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (page.Black(x, y)) lowest = y;
  EXPECT_GT(lowest, page.Height() * 9 / 10);
}

TEST(BitmapTest, FilledAndOredSpansMatchPixelByPixelDrawing) {
  const std::uint8_t glyph[3] = {0xF0, 0x5A, 0xFF};
  // Spans inside a byte, across bytes and words, at both edges and past them.
  for (int x : {-9, -1, 0, 3, 7, 8, 13, 60, 1700, 1715, 1720, 1727}) {
    for (int width : {1, 5, 8, 11, 17, 24}) {
      SCOPED_TRACE(std::to_string(x) + " " + std::to_string(width));
      // Each row tests one operation: row 0 FillRect, row 1 OrBits, row 2 OrWord. The slow bitmap
      // gets the same pixels one at a time.
      Bitmap fast(kFaxWidth, 3), slow(kFaxWidth, 3);
      fast.FillRect(x, 0, x + width - 1, 0);
      fast.OrBits(x, 1, glyph, width);
      // The glyph's bits are packed from the top of the word, and the mask clears those beyond the
      // width. For width 5 the mask is F8000000h, which turns F05AFF00h into F0000000h.
      const std::uint32_t word = (std::uint32_t{glyph[0]} << 24 | std::uint32_t{glyph[1]} << 16 | std::uint32_t{glyph[2]} << 8) &
                                 ~(~std::uint32_t{0} >> width);
      fast.OrWord(x, 2, word);
      for (int i = 0; i < width; ++i) {
        slow.SetBlack(x + i, 0);
        // The leftmost pixel is the highest bit of its byte. Pixel 9 is bit 6 of the second byte,
        // 5Ah, and is black.
        if ((glyph[i / 8] >> (7 - i % 8)) & 1) {
          slow.SetBlack(x + i, 1);
          slow.SetBlack(x + i, 2);
        }
      }
      EXPECT_TRUE(fast == slow);
    }
  }
}

TEST(PcxTest, EncodedPagesDecodeToTheSamePixels) {
  Bitmap page(kFaxWidth, 40);
  // The row is 216 equal bytes, and a PCX run counts at most 63, so it must be split into several
  // runs.
  page.FillRect(0, 0, 1727, 0);        // a whole black row
  page.FillRect(10, 5, 500, 9);        // runs longer than 63 bytes
  for (int x = 0; x < kFaxWidth; x += 3) page.SetBlack(x, 20);  // bytes of C0h and up, alone
  page.SetBlack(1727, 39);
  const std::vector<std::uint8_t> bytes = EncodePcx(page, 98);
  ASSERT_TRUE(PcxHeaderValid(bytes));
  const std::optional<Bitmap> back = DecodePcx(bytes);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->Width(), kFaxWidth);
  ASSERT_EQ(back->Height(), 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < kFaxWidth; ++x) ASSERT_EQ(back->Black(x, y), page.Black(x, y)) << x << "," << y;
  // With even its last byte missing, the file must be refused rather than decoded to a partial
  // page.
  EXPECT_FALSE(DecodePcx(std::span(bytes).first(bytes.size() - 1)).has_value());
}

// A header is only as good as the page it can hold: a window larger than two
// fax pages, or more image than the file's data could fill, is refused.
TEST(PcxTest, AHeaderClaimingMoreThanAPageIsRefused) {
  const std::vector<std::uint8_t> page = EncodePcx(Bitmap(kFaxWidth, 100), 98);
  struct Case {
    const char* what;
    std::uint16_t xMax, yMax, bytesPerLine;
    std::size_t size;
    bool valid;
  };
  // The window's maxima are inclusive, so xMax = 2 * kFaxWidth is one pixel too wide and yMax = 2
  // * kFineRows one row too tall. In the 200-byte file, 72 bytes follow the 128-byte header; as
  // two-byte runs of 63 they give at most 2268 bytes, while 2001 rows of 216 need 432216.
  const Case cases[] = {
      {"the page as encoded", kFaxWidth - 1, 99, 216, page.size(), true},
      {"the 129-byte file with a 65535x65535 window", 65535, 65535, 8192, 129, false},
      {"wider than two fax pages", 2 * kFaxWidth, 99, 440, page.size(), false},
      {"taller than two fine pages", kFaxWidth - 1, 2 * kFineRows, 216, page.size(), false},
      {"more rows than the data fills", kFaxWidth - 1, 2000, 216, 200, false},
      {"rows far wider than the window", kFaxWidth - 1, 99, 65534, 120000, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(page.begin(), page.end());
    // Sizes above the encoded page are filled up with zeros, smaller ones cut the data off.
    bytes.resize(c.size, 0);
    PcxHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    h.xMin = h.yMin = 0;
    h.xMax = c.xMax;
    h.yMax = c.yMax;
    h.bytesPerLine = c.bytesPerLine;
    std::memcpy(bytes.data(), &h, sizeof h);
    EXPECT_EQ(PcxHeaderValid(bytes), c.valid) << c.what;
    if (!c.valid) {
      EXPECT_FALSE(DecodePcx(bytes).has_value()) << c.what;
    }
  }
}

TEST(PcxTest, ScanSettingsShapeThePage) {
  // Each comparison below changes a single setting from this string, so a difference in height or
  // ink comes from that setting alone.
  const Bitmap normal = ScanPage("\\C=N\\B=N\\T=L\\D=N");
  const Bitmap fine = ScanPage("\\C=N\\B=N\\T=L\\D=F");
  EXPECT_EQ(normal.Height(), kNormalRows);
  EXPECT_EQ(fine.Height(), kFineRows);
  auto ink = [](const Bitmap& b) {
    long n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += b.Black(x, y);
    return n;
  };
  EXPECT_LT(ink(ScanPage("\\C=N\\B=L\\T=L\\D=N")), ink(normal));
  EXPECT_GT(ink(ScanPage("\\C=N\\B=D\\T=L\\D=N")), ink(normal));
  EXPECT_GT(ink(ScanPage("\\C=N\\B=N\\T=H\\D=N")), ink(normal));
}

TEST(PackedTimeTest, DatesAndTimesThatNoCalendarHasGiveNothing) {
  // Packs the fields as DOS does: the year from 1980 in the top seven bits of the date, and
  // seconds in units of two. No range is checked, so impossible values reach DueSeconds as they
  // are.
  auto due = [](int y, int m, int d, int h = 0, int min = 0, int sec2 = 0) {
    return DueSeconds(static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d),
                      static_cast<std::uint16_t>((h << 11) | (min << 5) | sec2));
  };
  EXPECT_EQ(due(2024, 2, 29, 23, 59, 29), pc::Clock::ToEpoch({2024, 2, 29, 23, 59, 58}));
  // 2107 is the last year that fits, as 127 fills the seven bits.
  EXPECT_EQ(due(2107, 12, 31), pc::Clock::ToEpoch({2107, 12, 31, 0, 0, 0}));
  EXPECT_FALSE(due(2023, 2, 29));
  EXPECT_FALSE(due(2024, 4, 31));
  EXPECT_FALSE(due(2024, 0, 1));
  // Hour 24 fits its five bits but is no time of day, so it has to be refused by value.
  EXPECT_FALSE(due(2024, 1, 1, 24));
  EXPECT_FALSE(due(2024, 1, 1, 0, 0, 30));  // 60 seconds
  EXPECT_TRUE(DueSeconds(0, 0xFFFF).has_value());  // date 0: now, whatever the time says
}

}  // namespace
}  // namespace cas

namespace cas {
namespace {

// A band as the header draws it: ink in its middle rows.
Bitmap Band() {
  Bitmap band(kFaxWidth, kHeaderRows);
  band.FillRect(10, 10, 400, 30);
  return band;
}

// A page with a black bar across its first rows (from `top`) and a one-row
// rule as its last row.
Bitmap Barred(int rows, int top = 0) {
  Bitmap page(kFaxWidth, rows);
  page.FillRect(0, top, kFaxWidth - 1, top + 9);
  page.FillRect(0, rows - 1, kFaxWidth - 1, rows - 1);
  return page;
}

int InkedRows(const Bitmap& page, int from) {
  int rows = 0;
  for (int y = from; y < page.Height(); ++y) {
    const auto row = page.Row(y);
    rows += std::any_of(row.begin(), row.end(), [](std::uint8_t b) { return b != 0; });
  }
  return rows;
}

// The header stands above the content: a page grows by it up to a fax
// page's length; one already at that length gives it its blank top rows,
// or else is scaled down to the rows left. No row of ink is lost.
TEST(PageLengthTest, TheHeaderGoesAboveTheContentNeverOverIt) {
  struct Case {
    const char* what;
    Bitmap content;
    int height;     // of the page as sent
    int barAt;      // the bar's first row there
    int barRows;    // ... and how many rows it has
  } cases[] = {
      {"a short picture grows", Barred(1000), 1000 + kHeaderRows, kHeaderRows, 10},
      {"a full page with a margin keeps its rows where they are", Barred(kFineRows, 60), kFineRows, 60, 10},
      {"a full page inked from the top is scaled", Barred(kFineRows), kFineRows, kHeaderRows, 10},
      {"a short margin is used, then the rest scaled", Barred(kFineRows, 20), kFineRows, kHeaderRows, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bitmap sent = UnderHeader(Band(), c.content);
    ASSERT_EQ(sent.Height(), c.height);
    for (int y = 0; y < kHeaderRows; ++y) EXPECT_TRUE(std::equal(sent.Row(y).begin(), sent.Row(y).end(), Band().Row(y).begin()));
    int bar = 0;
    while (bar < sent.Height() && !sent.Black(kFaxWidth / 2, c.barAt + bar)) ++bar;
    EXPECT_EQ(bar, 0) << "the bar begins at row " << c.barAt;
    int rows = 0;
    while (sent.Black(kFaxWidth / 2, c.barAt + rows)) ++rows;
    EXPECT_GE(rows, c.barRows - 1);
    EXPECT_LE(rows, c.barRows);
    EXPECT_TRUE(sent.Black(0, sent.Height() - 1)) << "the last row, a one-row rule";
    EXPECT_EQ(InkedRows(sent, kHeaderRows), rows + 1);
  }
}

TEST(PageLengthTest, ALongPageGoesOnAsManyFaxPagesAsItNeeds) {
  struct Case {
    int rows;
    bool fine;
    std::vector<std::pair<int, int>> pieces;  // first row, rows
  } cases[] = {
      {kFineRows, true, {{0, kFineRows}}},
      {kFineRows + 1, true, {{0, kRowsUnderHeader}, {kRowsUnderHeader, kFineRows + 1 - kRowsUnderHeader}}},
      {2307, true, {{0, kRowsUnderHeader}, {kRowsUnderHeader, 2307 - kRowsUnderHeader}}},
      {6000, true, {{0, 2238}, {2238, 2238}, {4476, 1524}}},
      {kNormalRows, false, {{0, kNormalRows}}},
      {kNormalRows + 1, false, {{0, 1119}, {1119, 25}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> pieces;
    for (const RowSpan& piece : PagePieces(c.rows, c.fine)) pieces.emplace_back(piece.first, piece.count);
    EXPECT_EQ(pieces, c.pieces) << c.rows << (c.fine ? " fine" : " normal");
  }
}

}  // namespace
}  // namespace cas
