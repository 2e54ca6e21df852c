// The picker's list on its own: names, order, scrolling and type-ahead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picker/file_picker.h"

namespace picker {
namespace {

std::vector<FileEntry> Entries(std::initializer_list<const char*> names) {
  std::vector<FileEntry> list;
  for (const char* n : names) list.emplace_back(std::string_view(n));
  return list;
}

// The pattern and twenty names, already sorted.
std::vector<FileEntry> TwentyFiles() {
  return Entries({"*.PCX", "ALPHA", "BETA", "CAT", "DOG", "EGG", "FROG", "GOAT", "HEN", "IBIS", "JAY", "KITE",
                  "LARK", "MOLE", "NEWT", "OWL", "PIG", "RAT", "REPORT", "SEAL", "TOAD"});
}

void Type(ListView& view, const std::vector<FileEntry>& list, std::string_view text) {
  for (char c : text) ApplyListKey(view, list, pc::CharKey(c));
}

TEST(PickerList, ListedNameIsTheBaseBeforeTheFirstDot) {
  EXPECT_EQ(ListedName("LETTER.PCX").View(), "LETTER");
  EXPECT_EQ(ListedName("README").View(), "README");
  EXPECT_EQ(ListedName("A.B.C").View(), "A");
  EXPECT_EQ(ListedName("TOOLONGNAME").View(), "TOOLONGN");
}

TEST(PickerList, SortLeavesTheFirstEntryOnTop) {
  // "$" and "#" sort before "*", so a sort of the whole list would move them up.
  auto list = Entries({"*.PCX", "ZED", "$TEMP", "MID", "#1"});
  SortListedNames(list);
  EXPECT_EQ(list, Entries({"*.PCX", "#1", "$TEMP", "MID", "ZED"}));
}

TEST(PickerList, DownOnTheLastRowScrollsUntilTheLastEntryShows) {
  auto list = TwentyFiles();
  ListView view(static_cast<int>(list.size()));
  ASSERT_EQ(view.visibleRows, 15);
  const auto down = pc::ExtendedKey(pc::scan::Down);
  for (int expectedTop : {2, 3, 4, 5, 6, 7, 7}) {
    view.highlight = 14;  // the chooser gives Down back only past the last row
    ApplyListKey(view, list, down);
    EXPECT_EQ(view.top, expectedTop);
    EXPECT_EQ(view.highlight, 14);
  }
  EXPECT_EQ(view.Chosen(), 21);
  const auto up = pc::ExtendedKey(pc::scan::Up);
  for (int expectedTop : {6, 5, 4, 3, 2, 1, 1}) {
    ApplyListKey(view, list, up);
    EXPECT_EQ(view.top, expectedTop);
    EXPECT_EQ(view.highlight, 0);
  }
}

TEST(PickerList, ShortListShowsEveryEntryAndDoesNotScroll) {
  auto list = Entries({"*.PCX", "A", "B"});
  ListView view(3);
  EXPECT_EQ(view.visibleRows, 3);
  view.highlight = 2;
  ApplyListKey(view, list, pc::ExtendedKey(pc::scan::Down));
  EXPECT_EQ(view.top, 1);
  EXPECT_EQ(view.Chosen(), 3);
}

struct TypeAheadCase {
  const char* typed;
  int top;
  int highlight;
  int chosen;
};

TEST(PickerList, TypeAheadPutsTheLongestSharedStartOnTop) {
  const TypeAheadCase cases[] = {
      {"B", 3, 0, 3},      // well inside the list: the match is on top
      {"be", 3, 0, 3},     // lower case is searched as upper case
      {"R", 7, 11, 18},    // near the end the list stops and the highlight moves
      {"RE", 7, 12, 19},   // the longer run wins over the first one
      {"RX", 7, 11, 18},   // a worse second letter keeps the best run so far
      {"Q", 1, 0, 1},      // nothing shares a start: the list stays
      {"*", 1, 0, 1},      // the first entry can be found too
  };
  for (const auto& c : cases) {
    auto list = TwentyFiles();
    ListView view(static_cast<int>(list.size()));
    Type(view, list, c.typed);
    EXPECT_EQ(view.top, c.top) << c.typed;
    EXPECT_EQ(view.highlight, c.highlight) << c.typed;
    EXPECT_EQ(view.Chosen(), c.chosen) << c.typed;
  }
}

TEST(PickerList, TypeAheadInAShortListMovesOnlyTheHighlight) {
  auto list = Entries({"*.PCX", "A", "B", "C"});
  ListView view(4);
  Type(view, list, "C");
  EXPECT_EQ(view.top, 1);
  EXPECT_EQ(view.highlight, 3);
}

TEST(PickerList, SearchTextIsEditedAndForgotten) {
  auto list = TwentyFiles();
  ListView view(static_cast<int>(list.size()));
  Type(view, list, "REP");
  EXPECT_EQ(view.search, "REP");
  ApplyListKey(view, list, pc::kBackspace);
  EXPECT_EQ(view.search, "RE");
  ApplyListKey(view, list, pc::kSpace);
  EXPECT_EQ(view.search, "");
  Type(view, list, "ABCDEFGH");
  EXPECT_EQ(view.search, "ABCDEFGH");
  Type(view, list, "I");  // a ninth letter starts the search again
  EXPECT_EQ(view.search, "");
  Type(view, list, "S");
  EXPECT_EQ(view.Chosen(), 20);
}

TEST(PickerList, HighlightOffTheRowsComesBackToTheFirstRow) {
  auto list = TwentyFiles();
  ListView view(static_cast<int>(list.size()));
  view.highlight = 15;
  ApplyListKey(view, list, pc::kEnter);
  EXPECT_EQ(view.highlight, 0);
  view.highlight = -1;
  ApplyListKey(view, list, pc::kEnter);
  EXPECT_EQ(view.highlight, 0);
}

}  // namespace
}  // namespace picker
