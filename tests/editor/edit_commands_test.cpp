/*
 * Runs editing commands directly on small texts and checks the resulting lines, the cursor and the
 * Modified flag. Tables of cases go through RunCases, which gives each one a new PC; tests that
 * look at buffer capacity, scrolling or refused memory set up their own. Lines and columns count
 * from 1, and the cursor may stand beyond the text or even beyond the line's buffer. Results are
 * compared without the spaces that pad a buffer.
 */
#include "editor/edit_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/editor_error.h"
#include "tests/support/editor_pc.h"

namespace editor {
namespace {

using support::EditorPc;
using support::LineAt;
using support::PlaceAt;
using support::TextOf;
using Lines = std::vector<std::string>;

struct Case {
  const char* what;
  Lines text;
  int line, col;  // the cursor, on view row `line`
  bool overwrite;
  std::function<void(EditorState&)> command;
  Lines result;
  int wantLine, wantCol;
};

// Suits commands that finish without a dialog. Modified must be set even where the text stays the
// same, as when Backspace beyond the buffer just moves the cursor.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EditorPc pc;
    EditorState& ed = pc.Open(c.text);
    PlaceAt(ed.view, c.line, c.line, c.col);
    ed.view.overwrite = c.overwrite;
    c.command(ed);
    EXPECT_EQ(TextOf(ed.view), c.result) << c.what;
    EXPECT_EQ(ed.view.curLine, LineAt(ed.view, c.wantLine)) << c.what;
    EXPECT_EQ(ed.view.col, c.wantCol) << c.what;
    EXPECT_TRUE(ed.Modified) << c.what;
    // The streamed part is evaluated when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(pc.fake.events.empty()) << c.what << ": " << pc.fake.events.front();
  }
}

auto Type(char c) {
  // The cast keeps codes above 127 positive where char is signed: '\xFF' arrives as 255, not as
  // -1.
  return [c](EditorState& ed) { TypeChar(ed, static_cast<std::uint8_t>(c)); };
}

const std::string k15 = "abcdefghijklmno";  // fills a buffer of capacity 15

TEST(EditCommands, Typing) {
  // Typing beyond the text fills the gap with spaces: X at column 5 after "ab" gives two spaces,
  // then X, with the cursor at 6.
  RunCases({
      {"insert", {"abc"}, 1, 2, false, Type('X'), {"aXbc"}, 1, 3},
      {"insert past the text", {"ab"}, 1, 5, false, Type('X'), {"ab  X"}, 1, 6},
      {"overwrite", {"abc"}, 1, 2, true, Type('X'), {"aXc"}, 1, 3},
      {"insert into a full buffer", {k15}, 1, 1, false, Type('X'), {"X" + k15}, 1, 2},
      {"code 255", {""}, 1, 1, false, Type('\xFF'), {"\xFF"}, 1, 2},
  });
}

TEST(EditCommands, InsertIntoAFullBufferGrowsItFirst) {
  EditorPc pc;
  EditorState& ed = pc.Open({k15});
  ed.view.col = 7;
  TypeChar(ed, 'X');
  // The sixteenth character does not fit in 15 positions, and the buffer grows to the next size of
  // the form 16n - 1.
  EXPECT_EQ(ed.view.curLine->capacity, 31);
  EXPECT_EQ(TextOf(ed.view), (Lines{"abcdefXghijklmno"}));
}

TEST(EditCommands, OverwriteFarPastTheBufferGrowsForSixteenMore) {
  EditorPc pc;
  EditorState& ed = pc.Open({"ab"});
  ed.view.overwrite = true;
  ed.view.col = 40;
  TypeChar(ed, 'X');
  // Column 40 plus 16 makes 56, which rounds up to 63; a request for 40 alone would have given 47.
  EXPECT_EQ(ed.view.curLine->capacity, 63);
  EXPECT_EQ(TextOf(ed.view), (Lines{"ab" + std::string(37, ' ') + "X"}));
}

TEST(EditCommands, TypingAtTheLastColumnsIsRefusedOrIgnored) {
  EditorPc pc;
  EditorState& ed = pc.Open({"ab"});
  // The last column a 16-bit cursor can hold. The key is dropped before Modified is set, and no
  // error box opens, so no key is scripted for one.
  ed.view.col = 32767;
  TypeChar(ed, 'X');
  EXPECT_FALSE(ed.Modified);
  EXPECT_EQ(ed.view.col, 32767);

  pc.fake.keys.push_back(pc::kEnter);  // dismisses the error box
  // Here the growth is refused with a message. Modified is set all the same, but neither the text
  // nor the cursor moves.
  ed.view.col = 32751;
  TypeChar(ed, 'X');
  EXPECT_TRUE(ed.Modified);
  EXPECT_EQ(ed.view.col, 32751);
  EXPECT_EQ(TextOf(ed.view), (Lines{"ab"}));
  EXPECT_EQ(pc.fake.events, (std::vector<std::string>{"Open Error Message", "Error Message: No more memory available !!! ",
                                                     "Close Error Message"}));
}

TEST(EditCommands, InsMakesNoChange) {
  EditorPc pc;
  EditorState& ed = pc.Open({"ab"});
  SwitchMode(ed);
  EXPECT_TRUE(ed.view.overwrite);
  SwitchMode(ed);
  EXPECT_FALSE(ed.view.overwrite);
  EXPECT_FALSE(ed.Modified);
}

TEST(EditCommands, Backspace) {
  // At column 1 the line joins the one above and the cursor lands behind the upper text: "ab" has
  // two characters, so it goes to column 3. On the first line nothing can be joined and the cursor
  // stays.
  RunCases({
      {"inside the text", {"abc"}, 1, 3, false, DeleteLeft, {"ac"}, 1, 2},
      {"first column of the first line", {"abc"}, 1, 1, false, DeleteLeft, {"abc"}, 1, 1},
      {"first column joins the line above", {"ab", "cd", "e"}, 2, 1, false, DeleteLeft, {"abcd", "e"}, 1, 3},
      {"onto a blank line above", {"", "cd"}, 2, 1, false, DeleteLeft, {"cd"}, 1, 1},
      {"beyond the buffer only moves", {"ab"}, 1, 20, false, DeleteLeft, {"ab"}, 1, 19},
      {"at the buffer's end", {k15}, 1, 15, false, DeleteLeft, {"abcdefghijklmo"}, 1, 14},
  });
}

TEST(EditCommands, Del) {
  // Del joins the next line when no text is left at the cursor, padding up to the cursor first:
  // from column 5, "ab" and "cd" become "ab", two spaces, "cd". At column 15 the result needs 16
  // positions, one more than the buffer has. Deleting the last character does not join.
  RunCases({
      {"inside the text", {"abc"}, 1, 2, false, DeleteUnder, {"ac"}, 1, 2},
      {"a blank line takes the next", {"", "xyz", "q"}, 1, 1, false, DeleteUnder, {"xyz", "q"}, 1, 1},
      {"past the text joins", {"ab", "cd"}, 1, 5, false, DeleteUnder, {"ab  cd"}, 1, 5},
      {"on the last character", {"ab", "cd"}, 1, 2, false, DeleteUnder, {"a", "cd"}, 1, 2},
      {"at the buffer's end grows and joins", {"ab", "cd"}, 1, 15, false, DeleteUnder,
       {"ab" + std::string(12, ' ') + "cd"}, 1, 15},
      {"the last line has nothing to join", {"ab"}, 1, 4, false, DeleteUnder, {"ab"}, 1, 4},
  });
}

TEST(EditCommands, Tab) {
  // The target column is (col / 8 + 1) * 8 + 1 in whole numbers: 3 goes to 9, 8 to 17 and 20 to
  // 25. From 32760 that would be 32769, so the cursor is held at 32767. Spaces are inserted in
  // insert mode when there is text at or after the cursor.
  RunCases({
      {"moves the rest of the line", {"abcde"}, 1, 3, false, TabRight, {"ab      cde"}, 1, 9},
      {"from column 8 to 17", {"abcdefghij"}, 1, 8, false, TabRight, {"abcdefg         hij"}, 1, 17},
      {"beyond the text moves the cursor only", {"ab"}, 1, 5, false, TabRight, {"ab"}, 1, 9},
      {"overwrite moves the cursor only", {"abcde"}, 1, 3, true, TabRight, {"abcde"}, 1, 9},
      {"past the buffer", {"ab"}, 1, 20, false, TabRight, {"ab"}, 1, 25},
      {"never past the last column", {"ab"}, 1, 32760, false, TabRight, {"ab"}, 1, 32767},
  });
}

TEST(EditCommands, Enter) {
  // In insert mode the text from the cursor on moves to a new line. In overwrite mode the text is
  // not broken; the cursor goes to the next line, and one is added if there is none.
  RunCases({
      {"breaks the line", {"abcdef", "z"}, 1, 3, false, BreakLine, {"ab", "cdef", "z"}, 2, 1},
      {"at the end of the text", {"ab"}, 1, 3, false, BreakLine, {"ab", ""}, 2, 1},
      {"at column 1", {"ab"}, 1, 1, false, BreakLine, {"", "ab"}, 2, 1},
      {"overwrite goes to the next line", {"abc", "def"}, 1, 2, true, BreakLine, {"abc", "def"}, 2, 1},
      {"overwrite on the last line adds one", {"abc"}, 1, 2, true, BreakLine, {"abc", ""}, 2, 1},
  });
}

TEST(EditCommands, EnterMovesTrailingSpacesAndScrollsOnTheLastRow) {
  EditorPc pc(4u << 20, 5, 80);  // three text rows
  EditorState& ed = pc.Open({"1", "2", "abcdef"});
  PlaceAt(ed.view, 3, 3, 3);
  ed.view.hscroll = 2;
  BreakLine(ed);
  EXPECT_EQ(ed.view.row, 3);
  EXPECT_EQ(ed.view.topLine, LineAt(ed.view, 2));
  EXPECT_EQ(ed.view.hscroll, 1);
  // The old line's positions 3 to 15 went over, spaces and all.
  EXPECT_GE(ed.view.curLine->capacity, 13);
  EXPECT_EQ(support::LineText(*ed.view.curLine), "cdef");
  EXPECT_EQ(ed.view.curLine->prev->capacity, 15);
}

TEST(EditCommands, CtrlN) {
  // Splits as Enter does, but the cursor stays on the upper line at its column.
  RunCases({
      {"at column 1", {"abc"}, 1, 1, false, SplitLine, {"", "abc"}, 1, 1},
      {"inside the text", {"abcdef", "z"}, 1, 3, false, SplitLine, {"ab", "cdef", "z"}, 1, 3},
      {"past the text", {"ab"}, 1, 5, false, SplitLine, {"ab", ""}, 1, 5},
  });
}

TEST(EditCommands, CtrlT) {
  // Deletes one run of like characters from the cursor on, together with the spaces behind it:
  // "hello, world" loses "hello", then the comma and space. With no text left at the cursor, the
  // next line is joined without its leading spaces.
  RunCases({
      {"a word", {"hello, world"}, 1, 1, false, DeleteWord, {", world"}, 1, 1},
      {"other characters and the space", {", world"}, 1, 1, false, DeleteWord, {"world"}, 1, 1},
      {"an apostrophe is part of a word", {"don't stop"}, 1, 1, false, DeleteWord, {"stop"}, 1, 1},
      {"the rest of a word", {"abcdef gh"}, 1, 3, false, DeleteWord, {"abgh"}, 1, 3},
      {"spaces up to the next word", {"ab   cd"}, 1, 3, false, DeleteWord, {"abcd"}, 1, 3},
      {"at the text end pulls the next line up", {"ab", "   cd"}, 1, 3, false, DeleteWord, {"abcd"}, 1, 3},
      {"past the buffer joins there", {"ab", "cd"}, 1, 20, false, DeleteWord,
       {"ab" + std::string(17, ' ') + "cd"}, 1, 20},
  });
}

TEST(EditCommands, CtrlY) {
  // The cursor goes to column 1 of the line that takes the deleted one's place, or of the line
  // above when the last line was deleted.
  RunCases({
      {"the first line", {"a", "b", "c"}, 1, 4, false, DeleteLine, {"b", "c"}, 1, 1},
      {"a middle line", {"a", "b", "c"}, 2, 4, false, DeleteLine, {"a", "c"}, 2, 1},
      {"the last line", {"a", "b", "c"}, 3, 4, false, DeleteLine, {"a", "b"}, 2, 1},
  });
}

TEST(EditCommands, CtrlYOnTheOnlyLineBlanksEveryPosition) {
  EditorPc pc;
  EditorState& ed = pc.Open({k15});
  ed.view.col = 9;
  DeleteLine(ed);
  // A text keeps at least one line, so the line itself survives and its characters become spaces.
  EXPECT_EQ(LastNonSpace(*ed.view.curLine), 0);
  EXPECT_EQ(ed.view.col, 1);
}

TEST(EditCommands, CtrlYOnTheTopLineKeepsTheViewOnTheText) {
  EditorPc pc(4u << 20, 4, 80);  // two text rows
  for (int top : {2, 4}) {
    EditorState& ed = pc.Open({"a", "b", "c", "d"});
    PlaceAt(ed.view, top, 1, 1);
    DeleteLine(ed);
    EXPECT_EQ(support::LineText(*ed.view.topLine), "c") << top;
    EXPECT_EQ(support::LineText(*ed.view.curLine), "c") << top;
    EXPECT_EQ(ed.view.row, 1) << top;
    // Both rounds use one PC, so the old text is released before the next Open.
    FreeText(ed.view);
  }
}

TEST(EditCommands, RefusedMemoryIsReportedAndLeavesTheText) {
  struct Refusal {
    const char* what;
    Lines text;
    int col;
    bool overwrite;
    std::function<void(EditorState&)> command;
    Lines result;
  };
  const std::string wide(1999, 'w');  // capacity 1999
  const Refusal refusals[] = {
      {"overwrite far out", {"ab"}, 1990, true, Type('X'), {"ab"}},
      {"tab in a full wide line", {wide}, 1, false, TabRight, {wide}},
      {"del far past the buffer", {"ab", "cd"}, 1995, false, DeleteUnder, {"ab", "cd"}},
      // The new line is kept, empty, with the cursor on it.
      {"enter in a wide line", {wide}, 1, false, BreakLine, {wide, ""}},
  };
  for (const Refusal& r : refusals) {
    EditorPc pc;
    EditorState& ed = pc.Open(r.text);
    ed.view.col = r.col;
    ed.view.overwrite = r.overwrite;
    // Taken after the text is loaded, so that it is the command's own request for memory that
    // fails. It leaves 4600 bytes of the largest free block.
    void* hog = pc.program->heap.Allocate(pc.program->heap.MaxAvail() - 4600);
    pc.fake.keys.push_back(pc::kEnter);
    r.command(ed);
    pc.program->heap.Free(hog, 0);
    EXPECT_TRUE(pc.Saw("Error Message: No more memory available !!! ")) << r.what;
    EXPECT_EQ(TextOf(ed.view), r.result) << r.what;
    // The flag is set even though the refused command may have changed nothing.
    EXPECT_TRUE(ed.Modified) << r.what;
  }
}

TEST(EditCommands, BackspaceJoinTooLongLeavesTheCursorBehindTheUpperLine) {
  EditorPc pc;
  // The joined line would have 32740 + 14 = 32754 characters and is refused. The cursor has still
  // moved up by then, to column 32741 just behind the upper text, and the two lines stay separate.
  const std::string longLine(32740, 'x');
  EditorState& ed = pc.Open({longLine, "abcdefghijklmn"});
  PlaceAt(ed.view, 2, 2, 1);
  pc.fake.keys.push_back(pc::kEnter);
  DeleteLeft(ed);
  EXPECT_TRUE(pc.Saw("Error Message: Line too long !!! "));
  EXPECT_EQ(TextOf(ed.view), (Lines{longLine, "abcdefghijklmn"}));
  EXPECT_EQ(ed.view.curLine, LineAt(ed.view, 1));
  EXPECT_EQ(ed.view.col, 32741);
  EXPECT_EQ(ed.view.row, 1);
}

}  // namespace
}  // namespace editor
