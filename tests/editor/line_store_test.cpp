/*
 * Checks the chain of text lines and their buffers on a heap of a fixed budget, supplied by
 * HeapProgram. Lines are made, grown, inserted, joined and disposed of, and the view's top line,
 * cursor line, row and column must stay in step with the chain. MemAvail is compared before and
 * after, since a refused request must leave the heap as it was and a freed text must give
 * everything back. Each test therefore frees its lines before the heap goes away.
 */
#include "editor/line_store.h"

#include <gtest/gtest.h>

#include "tests/support/editor_text.h"

namespace editor {
namespace {

using support::HeapProgram;
using support::LineAt;
using support::PlaceAt;
using support::SetText;
using support::TextOf;
using Lines = std::vector<std::string>;

TEST(LineStore, BuffersGrowInStepsOfSixteenFilledWithSpaces) {
  HeapProgram pc;
  struct Case {
    int made, grownTo, capacity;
  };
  // The capacity is (n div 16) * 16 + 15, so 15 still fits the smallest buffer and 16 already
  // needs 31. At the top 32751 div 16 is 2046, and 2046 * 16 + 15 gives 32751 again, the largest
  // capacity.
  for (const Case& c : {Case{1, 0, 15}, Case{15, 0, 15}, Case{16, 0, 31}, Case{16, 32, 47}, Case{1, 32751, 32751}}) {
    TextLine* line = NewLine(c.made);
    ASSERT_NE(line, nullptr);
    if (c.grownTo > 0) {
      ASSERT_TRUE(GrowLine(*line, c.grownTo));
    }
    EXPECT_EQ(line->capacity, c.capacity) << c.made << " grown to " << c.grownTo;
    EXPECT_EQ(LastNonSpace(*line), 0);
    // The capacity is itself a valid index: a buffer has one byte more than its capacity, and that
    // last byte must be blank too.
    EXPECT_EQ((*line)[line->capacity], ' ');
    FreeLine(line);
  }
}

TEST(LineStore, GrowingKeepsTheTextAndFreesTheOldBuffer) {
  HeapProgram pc;
  TextLine* line = NewLine(1);
  support::SetLine(*line, "hello");
  const std::size_t before = pc.Heap().MemAvail();
  ASSERT_TRUE(GrowLine(*line, 100));
  EXPECT_EQ(support::LineText(*line), "hello");
  // 100 needs a capacity of 111, thus 112 bytes, and the 16 of the old buffer come back. The
  // line's record is not allocated anew, so the pointer stays good.
  EXPECT_EQ(before - pc.Heap().MemAvail(), 112u - 16u);
  FreeLine(line);
}

TEST(LineStore, NeedsOutOfRangeAreRefusedWithoutTouchingTheHeap) {
  HeapProgram pc;
  TextLine* line = NewLine(1);
  const std::size_t before = pc.Heap().MemAvail();
  // 32752 is the first need past the largest capacity, and 32767 is the top of a signed 16-bit
  // number.
  for (int need : {32752, 32767}) {
    EXPECT_FALSE(GrowLine(*line, need)) << need;
    EXPECT_EQ(pc.Heap().MemAvail(), before);
  }
  EXPECT_TRUE(GrowLine(*line, 15));  // already holds it
  FreeLine(line);
}

// NewLine(16) keeps a reserve of (16 + 4128) div 16 = 259 paragraphs, 4144
// bytes: the heap's largest block must be larger than that.
TEST(LineStore, ReserveTestRefusesASmallHeap) {
  // 4144 equals the reserve and is refused because the block must be larger; 4152 is the next
  // budget 8 bytes up.
  for (auto [budget, allowed] : {std::pair{4144u, false}, std::pair{4152u, true}}) {
    HeapProgram pc(budget);
    TextLine* line = NewLine(16);
    EXPECT_EQ(line != nullptr, allowed) << budget;
    if (line) FreeLine(line);
    EXPECT_EQ(pc.Heap().MemAvail(), budget);
  }
}

// Growing a line of capacity 15 to 100 needs a 112-byte buffer and a largest
// free block above (112 + 4096) div 16 = 263 paragraphs, 4208 bytes; the line
// takes 48.
TEST(LineStore, GrowRefusedByTheReserveLeavesTheLine) {
  // Less the 48 bytes of the line, 4256 leaves exactly 4208, which is not enough, and 4264 leaves
  // 4216, which is.
  for (auto [budget, allowed] : {std::pair{4256u, false}, std::pair{4264u, true}}) {
    HeapProgram pc(budget);
    TextLine* line = NewLine(1);
    support::SetLine(*line, "abc");
    EXPECT_EQ(GrowLine(*line, 100), allowed) << budget;
    EXPECT_EQ(line->capacity, allowed ? 111 : 15);
    EXPECT_EQ(support::LineText(*line), "abc");
    FreeLine(line);
  }
}

TEST(LineStore, InsertLineAfterMovesTheCursorAndScrollsOnTheLastRow) {
  HeapProgram pc;
  EditView view;
  SetText(view, {"a", "b", "c", "d"}, 3);
  PlaceAt(view, 2, 2, 7);
  // The cursor goes to the new line. It was on row 2 of 3, so there is still a row below and the
  // top line can stay.
  ASSERT_TRUE(InsertLineAfter(view, 1));
  EXPECT_EQ(view.row, 3);
  EXPECT_EQ(view.topLine, LineAt(view, 1));
  EXPECT_EQ(view.curLine, LineAt(view, 3));

  ASSERT_TRUE(InsertLineAfter(view, 1));  // on the last row: the view scrolls
  EXPECT_EQ(view.row, 3);
  EXPECT_EQ(view.topLine, LineAt(view, 2));
  EXPECT_EQ(view.curLine, LineAt(view, 4));
  EXPECT_EQ(view.col, 7);
  EXPECT_EQ(TextOf(view), (Lines{"a", "b", "", "", "c", "d"}));
  // The line behind the insertion must point back to the new line, or a walk backwards from "c"
  // would skip it.
  EXPECT_EQ(LineAt(view, 5)->prev, LineAt(view, 4));
  FreeText(view);
}

TEST(LineStore, JoinCopiesTheNextLineOverTheCursorLine) {
  struct Case {
    Lines text;
    int col;
    Lines joined;
  };
  // The next line is written from the cursor column on. With "ab" and column 5, columns 3 and 4
  // stay blank, which gives "ab  XY". Without a next line nothing changes, and the result is still
  // Joined.
  const Case cases[] = {
      {{"abcdef", "XY"}, 3, {"abXYef"}},    // over the text, nothing shifts
      {{"ab", "XY", "z"}, 5, {"ab  XY", "z"}},
      {{"ab", "", "z"}, 3, {"ab", "z"}},    // a blank line still copies a space
      {{"ab"}, 3, {"ab"}},                  // no next line
  };
  for (const Case& c : cases) {
    HeapProgram pc;
    EditView view;
    SetText(view, c.text);
    view.col = c.col;
    EXPECT_EQ(JoinNextLine(view), JoinResult::Joined);
    EXPECT_EQ(TextOf(view), c.joined) << c.text[0];
    EXPECT_EQ(view.curLine, FirstLine(view));
    EXPECT_EQ(view.col, c.col);
    FreeText(view);
  }
}

TEST(LineStore, JoinTooLongIsRefusedBeforeAskingForMemory) {
  HeapProgram pc;
  EditView view;
  SetText(view, {"ab", "XY"});
  view.col = 32750;  // 32750 + 2 > 32751
  const std::size_t before = pc.Heap().MemAvail();
  EXPECT_EQ(JoinNextLine(view), JoinResult::TooLong);
  EXPECT_EQ(pc.Heap().MemAvail(), before);
  EXPECT_EQ(TextOf(view), (Lines{"ab", "XY"}));
  // 32749 + 2 is 32751, just within the limit, and the buffer grows to the largest capacity.
  view.col = 32749;
  EXPECT_EQ(JoinNextLine(view), JoinResult::Joined);
  EXPECT_EQ(view.curLine->capacity, 32751);
  FreeText(view);
}

TEST(LineStore, JoinWithoutMemoryLeavesBothLines) {
  HeapProgram pc;
  EditView view;
  SetText(view, {"ab", "XY"});
  // Leaves only about 100 bytes of the largest block, too few for the buffer that column 200 calls
  // for. The refusal must come before the next line is unlinked, or its text would be lost.
  void* hog = pc.Heap().Allocate(pc.Heap().MaxAvail() - 100);
  view.col = 200;
  EXPECT_EQ(JoinNextLine(view), JoinResult::NoMemory);
  EXPECT_EQ(TextOf(view), (Lines{"ab", "XY"}));
  pc.Heap().Free(hog, 0);
  FreeText(view);
}

TEST(LineStore, DisposeLineMovesTheViewOffTheLine) {
  struct Case {
    const char* what;
    int curIndex, curRow, disposed;
    int wantTop, wantCur, wantRow;  // line numbers before the removal
  };
  const Case cases[] = {
      {"first line, top and cursor", 1, 1, 1, 2, 2, 1},
      {"first line, top, cursor below", 3, 3, 1, 2, 3, 2},
      {"top line below the first, also cursor", 2, 1, 2, 1, 1, 1},
      {"cursor line with a next line", 3, 2, 3, 2, 4, 2},
      {"last line as cursor", 4, 3, 4, 2, 3, 2},
  };
  for (const Case& c : cases) {
    HeapProgram pc;
    EditView view;
    SetText(view, {"1", "2", "3", "4"}, 5);
    PlaceAt(view, c.curIndex, c.curRow, 1);
    // Looked up before the removal, because the numbers of the lines behind it shift afterwards.
    TextLine* expectTop = LineAt(view, c.wantTop);
    TextLine* expectCur = LineAt(view, c.wantCur);
    TextLine* line = LineAt(view, c.disposed);
    // DisposeLine expects the line to be out of the chain already. The line keeps its own prev and
    // next, which still lead to its old neighbours.
    if (line->prev) line->prev->next = line->next;
    if (line->next) line->next->prev = line->prev;
    DisposeLine(view, line);
    EXPECT_EQ(view.topLine, expectTop) << c.what;
    EXPECT_EQ(view.curLine, expectCur) << c.what;
    EXPECT_EQ(view.row, c.wantRow) << c.what;
    view.topLine = view.curLine;  // leave a text FreeText can walk
    FreeText(view);
  }
}

TEST(LineStore, ClearTextReleasesEveryLine) {
  HeapProgram pc;
  EditView view;
  ASSERT_TRUE(StartText(view, 25));
  const std::size_t oneLine = pc.Heap().MemAvail();
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(InsertLineAfter(view, 40));
  view.col = 9;
  ClearText(view);
  // After 5000 more lines the heap must be back at the figure for a single first line, so none of
  // them may be left behind.
  EXPECT_EQ(pc.Heap().MemAvail(), oneLine);
  EXPECT_EQ(view.curLine->capacity, 31);
  EXPECT_EQ(view.curLine->next, nullptr);
  EXPECT_EQ(view.curLine->prev, nullptr);
  EXPECT_EQ(view.topLine, view.curLine);
  EXPECT_EQ(view.row, 1);
  EXPECT_EQ(view.col, 1);
  FreeText(view);
  EXPECT_EQ(pc.Heap().MemAvail(), pc.Heap().Budget());
}

TEST(LineStore, ClearTextKeepsALineWhenTheHeapIsTaken) {
  HeapProgram pc(8192);
  EditView view;
  SetText(view, {"keep out"});
  // Takes the largest free block whole, so ClearText cannot count on memory for a new line, and
  // yet the view must end up with a blank one.
  void* hog = pc.Heap().Allocate(pc.Heap().MaxAvail());
  ClearText(view);
  ASSERT_NE(view.curLine, nullptr);
  EXPECT_EQ(TextOf(view), (Lines{""}));
  pc.Heap().Free(hog, 0);
  FreeText(view);
}

}  // namespace
}  // namespace editor
