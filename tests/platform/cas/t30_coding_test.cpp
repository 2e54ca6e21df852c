// Fax page coding, checked by decoding it again with libtiff.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>

#include "platform/cas/pages/fax_coding.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/text_page.h"
#include "tests/support/temp_folder.h"

namespace cas {
namespace {

namespace fs = std::filesystem;

// Rows that exercise every part of the codes: runs of every length in both
// colours (make-up codes included), rows repeated, edges moved by up to
// three pixels and more (vertical and horizontal modes), short runs above
// long ones (pass mode), ink in the first and last column, noise.
Bitmap Fixture(int width) {
  Bitmap page(width, 120);
  int y = 0;
  for (int start = 0; start < 2 && y < 120; ++start, ++y)  // runs 1, 2, 3, ... alternating
    for (int x = 0, run = 1 + start, black = start; x < width; x += run, ++run, black ^= 1)
      if (black) page.FillRect(x, y, x + run - 1, y);
  page.FillRect(0, y, width - 1, y);  // all black
  y += 2;                             // then all white
  page.FillRect(0, y, width - 1, y + 2);  // the same row three times
  y += 3;
  for (int shift = -4; shift <= 4; ++shift, y += 2) {
    page.FillRect(100, y, 160, y);
    page.FillRect(100 + shift, y + 1, 160 - shift, y + 1);
  }
  for (int x = 10; x + 4 < width; x += 40) page.FillRect(x, y, x + 2, y);  // short runs ...
  page.FillRect(0, y + 1, width - 1, y + 1);  // ... above a long one
  page.FillRect(0, y + 2, 0, y + 2);
  page.FillRect(width - 1, y + 3, width - 1, y + 3);
  y += 4;
  std::mt19937 random(16);
  for (; y < 120; ++y)
    for (int x = 0; x < width; ++x)
      if (random() % (y % 3 + 2) == 0) page.SetBlack(x, y);
  return page;
}

class FaxCodingTest : public ::testing::Test {
 protected:
  std::vector<Bitmap> RoundTrip(const std::vector<Bitmap>& pages, FaxCoding coding) {
    const fs::path file = folder_ / "PAGES.TIF";
    EXPECT_TRUE(WriteFaxTiff(file, pages, coding));
    return ReadFaxTiff(file).value_or(std::vector<Bitmap>{});
  }
  support::TempFolder temp_{"cas_coding"};
  fs::path folder_ = temp_.Path();
};

TEST_F(FaxCodingTest, EveryCodingDecodesToThePixelsCoded) {
  // The fax width, and widths that end inside a byte and a machine word.
  const std::vector<Bitmap> pages = {Fixture(kFaxWidth), Fixture(2600), Fixture(77), Bitmap(kFaxWidth, 3)};
  for (FaxCoding coding : {FaxCoding::kT4OneD, FaxCoding::kT4TwoD, FaxCoding::kT6}) {
    SCOPED_TRACE(static_cast<int>(coding));
    const std::vector<Bitmap> back = RoundTrip(pages, coding);
    ASSERT_EQ(back.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_TRUE(back[i] == pages[i]) << "page " << i;
  }
}

// The tag bit after each EOL of T.4 two-dimensional coding, 1 for a row
// coded in one dimension. Only an EOL has eleven zeros in a row.
std::vector<int> RowTags(const std::vector<std::uint8_t>& coded) {
  std::vector<int> tags;
  const auto bit = [&](std::size_t i) { return coded[i / 8] >> (7 - i % 8) & 1; };
  int zeros = 0;
  for (std::size_t i = 0; i + 1 < coded.size() * 8; ++i) {
    if (bit(i) && zeros >= 11) {
      tags.push_back(bit(++i));
      zeros = 0;
    } else {
      zeros = bit(i) ? 0 : zeros + 1;
    }
  }
  return tags;
}

TEST_F(FaxCodingTest, TwoDimensionalCodingSendsARowInOneDimensionAtLeastEveryFourth) {
  std::vector<std::string> lines(60, "Line: the quick brown fox jumps over the lazy dog.");
  const std::unique_ptr<TextFont> font = PageFont({}, 60);
  for (const Bitmap& page : {Fixture(kFaxWidth), RenderTextPage(lines, 60), RenderTextPage(lines, 60, font.get())}) {
    const std::vector<int> tags = RowTags(EncodeFaxPage(page, FaxCoding::kT4TwoD));
    ASSERT_EQ(tags.size(), static_cast<std::size_t>(page.Height()) + 6);  // the rows, then RTC
    EXPECT_EQ(tags[0], 1);
    int twoD = 0, longest = 0;
    for (int y = 0; y < page.Height(); ++y) longest = std::max(longest, twoD = tags[y] ? 0 : twoD + 1);
    EXPECT_EQ(longest, kT4RowsPerOneD - 1);
    EXPECT_TRUE(RoundTrip({page}, FaxCoding::kT4TwoD).at(0) == page);
  }
}

TEST_F(FaxCodingTest, TwoDimensionalCodingMakesTextPagesSmaller) {
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back("Line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog.");
  const Bitmap page = RenderTextPage(lines, 60);
  const std::size_t oneD = EncodeFaxPage(page, FaxCoding::kT4OneD).size();
  const std::size_t twoD = EncodeFaxPage(page, FaxCoding::kT4TwoD).size();
  const std::size_t t6 = EncodeFaxPage(page, FaxCoding::kT6).size();
  EXPECT_LT(twoD, oneD * 4 / 5);
  EXPECT_LT(t6, twoD);
  EXPECT_TRUE(RoundTrip({page}, FaxCoding::kT4TwoD).at(0) == page);
}

}  // namespace
}  // namespace cas
