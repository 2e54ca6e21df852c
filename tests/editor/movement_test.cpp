/*
 * Runs each cursor command on a small text and compares where the cursor and the view end up. A
 * case gives the text, the starting place, the command and the expected place, and RunCases plays
 * it on a fresh EditorPc. It also checks that the text and Modified are untouched, since moving
 * must not count as editing. Expected lines are found by number after the command, so they are
 * compared as pointers into the same chain.
 */
#include "editor/movement.h"

#include <gtest/gtest.h>

#include "tests/support/editor_pc.h"

namespace editor {
namespace {

using support::EditorPc;
using support::LineAt;
using support::PlaceAt;
using Lines = std::vector<std::string>;

// All three count from 1: the line within the text, the row within the window and the column
// within the line.
struct Where {
  int line, row, col;
};

struct Case {
  const char* what;
  Lines text;
  Where from;
  void (*command)(EditorState&);
  Where to;
  int top = 0;  // line shown on the first row afterwards; 0: to.line - to.row + 1
};

// Ten lines "L1" .. "L10".
Lines TenLines() {
  Lines lines;
  for (int i = 1; i <= 10; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

void RunCases(const std::vector<Case>& cases, int screenRows = 25) {
  for (const Case& c : cases) {
    // Two of the screen's rows go to the window's frame, so 5 rows leave 3 for text and the usual
    // 25 leave 23.
    EditorPc pc(4u << 20, screenRows, 80);
    EditorState& ed = pc.Open(c.text);
    PlaceAt(ed.view, c.from.line, c.from.row, c.from.col);
    const Lines before = support::TextOf(ed.view);
    c.command(ed);
    EXPECT_EQ(ed.view.curLine, LineAt(ed.view, c.to.line)) << c.what;
    EXPECT_EQ(ed.view.row, c.to.row) << c.what;
    EXPECT_EQ(ed.view.col, c.to.col) << c.what;
    EXPECT_EQ(ed.view.topLine, LineAt(ed.view, c.top ? c.top : c.to.line - c.to.row + 1)) << c.what;
    EXPECT_EQ(support::TextOf(ed.view), before) << c.what;
    EXPECT_FALSE(ed.Modified) << c.what;
  }
}

// Exactly fills the smallest buffer, whose capacity is 15, so there is no column behind the text
// within the buffer.
const std::string k15 = "abcdefghijklmno";

TEST(Movement, WithinAndBetweenLines) {
  // End goes one column past the last character but not past the buffer: 4 for "abc", 15 for the
  // full line. Right, Up and Down ignore the text's length, so the column may lie far beyond a
  // line's buffer, up to 32766.
  RunCases({
      {"home", {"abc"}, {1, 1, 9}, CursorHome, {1, 1, 1}},
      {"end", {"abc"}, {1, 1, 9}, CursorEnd, {1, 1, 4}},
      {"end of a full buffer stops on its last character", {k15}, {1, 1, 2}, CursorEnd, {1, 1, 15}},
      {"end of a blank line", {""}, {1, 1, 7}, CursorEnd, {1, 1, 1}},
      {"left", {"abc"}, {1, 1, 3}, CursorLeft, {1, 1, 2}},
      {"left at column 1 goes to the text end above", {"ab", "cd"}, {2, 2, 1}, CursorLeft, {1, 1, 3}},
      {"left onto a full line stays on its last character", {k15, "cd"}, {2, 2, 1}, CursorLeft, {1, 1, 15}},
      {"left at column 1 of the first line", {"ab"}, {1, 1, 1}, CursorLeft, {1, 1, 1}},
      {"right beyond the text", {"ab"}, {1, 1, 40}, CursorRight, {1, 1, 41}},
      {"right stops at 32766", {"ab"}, {1, 1, 32766}, CursorRight, {1, 1, 32766}},
      {"up keeps the column", {"ab", "cdefgh"}, {2, 2, 6}, LineUp, {1, 1, 6}},
      {"up on the first line", {"ab"}, {1, 1, 2}, LineUp, {1, 1, 2}},
      {"down keeps the column", {"abcdefgh", "c"}, {1, 1, 7}, LineDown, {2, 2, 7}},
      {"down on the last line", {"ab"}, {1, 1, 2}, LineDown, {1, 1, 2}},
      {"up from the first row scrolls", {"a", "b", "c"}, {2, 1, 1}, LineUp, {1, 1, 1}},
  });
}

TEST(Movement, DownFromTheLastRowScrolls) {
  // The cursor is already on the last of three rows. It stays there while the top line goes from 1
  // to 2.
  RunCases({{"down", TenLines(), {3, 3, 1}, LineDown, {4, 3, 1}}}, 5);
}

TEST(Movement, PagesAndViewScrolls) {
  // Three text rows: a page moves two lines.
  RunCases(
      {
          {"page up at the first line goes to row 1", TenLines(), {3, 3, 5}, PageUp, {1, 1, 5}},
          {"page up", TenLines(), {6, 2, 5}, PageUp, {4, 2, 5}},
          {"page up stops at the first line", TenLines(), {3, 2, 5}, PageUp, {2, 2, 5}},
          {"page down", TenLines(), {1, 1, 5}, PageDown, {3, 1, 5}},
          {"page down: the cursor stays on the last line", TenLines(), {10, 3, 5}, PageDown, {10, 1, 5}, 10},
          {"ctrl-pgdn on the last row takes the cursor up", TenLines(), {6, 3, 1}, ViewBack, {5, 3, 1}, 3},
          {"ctrl-pgdn elsewhere keeps the cursor's line", TenLines(), {5, 2, 1}, ViewBack, {5, 3, 1}, 3},
          {"ctrl-pgdn at the first line", TenLines(), {2, 2, 1}, ViewBack, {2, 2, 1}},
          {"ctrl-pgup on the first row takes the cursor down", TenLines(), {4, 1, 1}, ViewForward, {5, 1, 1}},
          {"ctrl-pgup elsewhere keeps the cursor's line", TenLines(), {5, 2, 1}, ViewForward, {5, 1, 1}},
          {"ctrl-pgup at the last line", TenLines(), {10, 1, 1}, ViewForward, {10, 1, 1}},
      },
      5);
}

TEST(Movement, PageDownOnTenLinesEndsWithTheLastLineOnTop) {
  EditorPc pc;
  EditorState& ed = pc.Open(TenLines());
  PlaceAt(ed.view, 5, 5, 1);
  // All ten lines fit in the window, but paging does not stop because the last line is visible. It
  // goes on until that line is on top, and a further press must not run past it.
  for (int i = 0; i < 2; ++i) PageDown(ed);
  EXPECT_EQ(ed.view.topLine, LineAt(ed.view, 10));
  EXPECT_EQ(ed.view.curLine, LineAt(ed.view, 10));
  EXPECT_EQ(ed.view.row, 1);
}

TEST(Movement, WordLeft) {
  // The search steps back over anything that is not part of a word and then to the start of the
  // word. Column 40 lies beyond the buffer of "ab cd", so the search begins at the buffer's end,
  // 15, and finds "cd" at 4. At column 1 it acts like CursorLeft.
  RunCases({
      {"inside a word to its start", {"one two"}, {1, 1, 7}, WordLeft, {1, 1, 5}},
      {"from a word's start to the previous word", {"one two"}, {1, 1, 5}, WordLeft, {1, 1, 1}},
      {"from punctuation to the previous word", {"one, two"}, {1, 1, 4}, WordLeft, {1, 1, 1}},
      {"an apostrophe is part of a word", {"a don't"}, {1, 1, 7}, WordLeft, {1, 1, 3}},
      {"past the buffer counts from its end", {"ab cd"}, {1, 1, 40}, WordLeft, {1, 1, 4}},
      {"no word before: column 1", {"  ab"}, {1, 1, 3}, WordLeft, {1, 1, 1}},
      {"column 1 goes to the text end above", {"ab", "cd"}, {2, 2, 1}, WordLeft, {1, 1, 3}},
      {"column 1 of the first line", {"ab"}, {1, 1, 1}, WordLeft, {1, 1, 1}},
  });
}

TEST(Movement, WordRight) {
  // With no further word on the line, the first press stops right behind the last word (column 8
  // of "one two") and a press from there goes on to the next line. On the last line the cursor
  // goes to the buffer's end, column 15. A word that fills the buffer has no column behind it, so
  // the search runs straight on and skips the next line's leading blanks.
  RunCases({
      {"to the next word", {"one two"}, {1, 1, 1}, WordRight, {1, 1, 5}},
      {"over punctuation", {"one, two"}, {1, 1, 4}, WordRight, {1, 1, 6}},
      {"after the last word stops behind it", {"one two", "x"}, {1, 1, 5}, WordRight, {1, 1, 8}},
      {"trailing spaces go to the next line", {"one", "x"}, {1, 1, 4}, WordRight, {2, 2, 1}},
      {"trailing spaces of the last line go to its end", {"one"}, {1, 1, 4}, WordRight, {1, 1, 15}},
      {"from spaces to the word", {"a   b"}, {1, 1, 2}, WordRight, {1, 1, 5}},
      {"at the end of the text", {"one"}, {1, 1, 15}, WordRight, {1, 1, 15}},
      {"a word filling the buffer runs on", {k15, "  x"}, {1, 1, 1}, WordRight, {2, 2, 3}},
  });
}

}  // namespace
}  // namespace editor
