/*
 * Checks the text helpers for upper case, trimming, repeating, padding, replacing and splitting
 * lists. Results longer than 255 characters are cut there, and the list position is a single byte,
 * so several tests work right at that limit. NextListItem is the one helper with a running state:
 * the caller keeps the position and passes it back in for each item.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

using namespace std::string_literals;

TEST(UpperText, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperText("abc xyz-09 \x84\x94\x81"), "ABC XYZ-09 \x84\x94\x81");
  // The input has 300 letters; the result keeps the first 255.
  EXPECT_EQ(UpperText(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(TrimUpper, RemovesBlanksAndZeroBytesAtBothEnds) {
  // The inputs with zero bytes carry the s suffix, since a plain literal would end at its first
  // zero when turned into a string.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  a.txt ", "A.TXT"},
      {"\0 \0b c\0  "s, "B C"},
      {" \0 \0  "s, ""},
      {"", ""},
      {"\tx\t", "\tX\t"},  // only blanks and zero bytes are trimmed
  };
  for (const Case& c : cases) EXPECT_EQ(TrimUpper(c.in), c.out) << c.in;
}

TEST(RepeatText, RepeatsAndCutsToCount) {
  // The result is the first count characters of the endlessly repeated pattern. A count of 0 or
  // less, or an empty pattern, gives an empty text.
  struct Case {
    std::int16_t count;
    std::string pattern, out;
  } cases[] = {
      {5, "ab", "ababa"}, {1, "xyz", "x"},   {0, "ab", ""},    {-3, "ab", ""},
      {4, "", ""},        {3, "abcd", "abc"}, {35, "*", std::string(35, '*')},
  };
  for (const Case& c : cases) EXPECT_EQ(RepeatText(c.count, c.pattern), c.out) << c.count << " " << c.pattern;
}

TEST(RepeatText, CountAboveCapacityStopsAt255) {
  const std::string out = RepeatText(1000, "abc");
  // 255 is 85 times 3, so the cut falls exactly behind a whole "abc".
  ASSERT_EQ(out.size(), 255u);
  EXPECT_EQ(out.substr(252), "abc");
  EXPECT_EQ(RepeatText(256, "x"), std::string(255, 'x'));
}

TEST(PadText, FillsByMode) {
  // Mode 0 fills on the right, 1 on both sides, and 2 on the left, as does the unlisted 9.
  // Centring "ab" in 5 leaves 3 to fill: 2 go left and 1 right. A width of 0 or less gives an
  // empty text.
  struct Case {
    std::string text;
    std::int16_t width;
    std::uint8_t mode;
    char fill;
    std::string out;
  } cases[] = {
      {"Single", 50, 0, ' ', "Single" + std::string(44, ' ')},
      {"Single", 3, 2, ' ', "Sin"},  // cut keeps the start even when right-aligned
      {"ab", 5, 1, '.', "..ab."},    // odd shortfall: the extra fill on the left
      {"ab", 6, 1, '.', "..ab.."},
      {"ab", 5, 2, '0', "000ab"},
      {"ab", 5, 9, '0', "000ab"},
      {"ab", 2, 0, '.', "ab"},
      {"ab", 0, 0, '.', ""},
      {"ab", -1, 2, '.', ""},
      {"", 3, 1, '-', "---"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadText(c.text, c.width, c.mode, c.fill), c.out) << c.text << " " << c.width << " " << int(c.mode);
  }
}

TEST(PadText, WidthAboveCapacityStopsAt255) {
  EXPECT_EQ(PadText("x", 300, 0, ' '), "x" + std::string(254, ' '));
  EXPECT_EQ(PadText("x", 300, 2, '.').size(), 255u);
}

TEST(ReplaceAll, ReplacesEveryOccurrenceAndAddsToCount) {
  // In "aabb" the first match at the second letter leaves "aab"; searching on from the inserted
  // "a" finds "ab" again and leaves "aa", so two are counted. An empty search text matches
  // nothing.
  struct Case {
    std::string text, search, replacement, out;
    std::int16_t added;
  } cases[] = {
      {"a_b_c", "_", " ", "a b c", 2},
      {"abc", "x", "y", "abc", 0},
      {"aabb", "ab", "a", "aa", 2},  // the search restarts at the inserted text
      {"...", ".", "", "", 3},
      {"12:05", ":", "", "1205", 1},
      {"x", "", "y", "x", 0},
  };
  for (const Case& c : cases) {
    // Starts at 10 to show that the count is added to and not reset.
    std::int16_t count = 10;
    EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement, count), c.out) << c.text;
    EXPECT_EQ(count, 10 + c.added) << c.text;
  }
}

// Here the search must go on behind the inserted text. Restarting at it, as the "aabb" case does,
// would find the same blank or x again without end.
TEST(ReplaceAll, ReplacementHoldingTheSearchTextEnds) {
  std::int16_t count = 0;
  EXPECT_EQ(ReplaceAll("a b", " ", "  ", count), "a  b");
  EXPECT_EQ(count, 1);
  count = 0;
  EXPECT_EQ(ReplaceAll("x", "x", "x", count), "x");
  EXPECT_EQ(count, 1);
}

TEST(ReplaceAll, GrowingResultIsCutAt255) {
  std::int16_t count = 0;
  // The full result would be 400 characters, so this also needs the loop to stop properly once the
  // text is cut.
  const std::string out = ReplaceAll(std::string(200, '.'), ".", "ab", count);
  EXPECT_EQ(out.size(), 255u);
  EXPECT_EQ(out.substr(0, 4), "abab");
}

// Collects items until the position reaches the end of the list, optionally noting the position
// after each call. The guard of 300 exceeds the 255 steps a byte position can take, so a call that
// fails to advance gives a wrong result instead of a hang.
std::vector<std::string> Items(std::string_view list, std::string_view separator,
                               std::vector<int>* positions = nullptr) {
  std::vector<std::string> items;
  std::uint8_t position = 0;
  for (int guard = 0; position < list.size() && guard < 300; ++guard) {
    items.push_back(NextListItem(list, separator, position));
    if (positions) positions->push_back(position);
  }
  return items;
}

TEST(NextListItem, WalksABlankSeparatedList) {
  std::vector<int> positions;
  EXPECT_EQ(Items("A.TXT B.PCX ", " ", &positions), (std::vector<std::string>{"A.TXT", "B.PCX"}));
  // Each position is the offset just behind the separator: 5 letters and a blank make 6, and the
  // second item ends at 12, the length of the list.
  EXPECT_EQ(positions, (std::vector<int>{6, 12}));
}

TEST(NextListItem, EdgesOfTheList) {
  struct Case {
    std::string list, separator;
    std::vector<std::string> items;
  } cases[] = {
      {" A ", " ", {"A"}},              // a separator at the start is skipped once
      {"A  B ", " ", {"A", "", "B"}},  // two in a row give an empty item
      {"A", " ", {"A"}},
      {"A,B,C", ",", {"A", "B", "C"}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Items(c.list, c.separator), c.items) << c.list;
}

TEST(NextListItem, FullLengthListEnds) {
  // 250 letters, a blank and 4 letters make exactly 255, the largest position a byte can hold.
  const std::string list = std::string(250, 'x') + " abcd";
  std::uint8_t position = 0;
  EXPECT_EQ(NextListItem(list, " ", position), std::string(250, 'x'));
  EXPECT_EQ(position, 251);
  EXPECT_EQ(NextListItem(list, " ", position), "abcd");
  EXPECT_EQ(position, 255);  // one past the end would wrap a byte to 0
}

}  // namespace
}  // namespace common
