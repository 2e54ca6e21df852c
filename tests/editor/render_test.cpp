/*
 * Checks what the editor sends to the screen, counted in whole rows by the fake display. A command
 * changes the state, Refresh then writes just the rows whose contents differ, and the tests
 * compare the exact rows written. After EditorPc::Open the screen is already drawn and the count
 * stands at zero, so later writes come from the step under test.
 */
#include "editor/render.h"

#include <gtest/gtest.h>

#include "editor/edit_commands.h"
#include "editor/key_table.h"
#include "editor/movement.h"
#include "tests/support/editor_pc.h"

namespace editor {
namespace {

using support::EditorPc;

// Rows are compared at full width, since the blanks behind a text are sent as well and wipe what
// stood there.
std::string Padded(std::string text, std::size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

TEST(Render, FirstDrawingSendsEveryRowBlankOnesIncluded) {
  EditorPc pc;
  EditorState& ed = pc.state;
  // Set up by hand instead of through Open, so that the writes of the very first drawing are
  // counted. State, window and text must exist, in this order, before RenderAll.
  SetUpState(ed, common::Windows(), common::Keyboard(), pc.Setting());
  common::MakeWindow(ed.EditorWindow, common::WindowLayout{48, {80, 24}, {1, 1, 80, 25}, "FAX EDITOR"});
  ASSERT_TRUE(StartText(ed.view, ed.ScreenRows));
  support::SetLine(*ed.view.curLine, "first");
  RenderAll(ed);
  ASSERT_EQ(pc.fake.editorWrites, 23);
  EXPECT_EQ(pc.fake.writtenRows.front(), "1: " + Padded("first"));
  EXPECT_EQ(pc.fake.writtenRows.back(), "23: " + Padded(""));
  FreeText(ed.view);
}

TEST(Render, AKeyThatChangesNothingSendsNoRow) {
  EditorPc pc;
  EditorState& ed = pc.Open({"one", "two"});
  // Moving the cursor or switching insert mode changes no text on the screen, and neither does a
  // key without a command.
  for (pc::KeyText key : {pc::CharKey(1), pc::ExtendedKey(pc::scan::Down), pc::ExtendedKey(pc::scan::Right),
                          pc::ExtendedKey(pc::scan::Ins), pc::ExtendedKey(99)}) {
    DispatchKey(ed, key);
    Refresh(ed);
  }
  EXPECT_EQ(pc.fake.editorWrites, 0);
}

TEST(Render, TypingSendsOnlyTheCursorLineOnce) {
  EditorPc pc;
  EditorState& ed = pc.Open({"one", "two"});
  TypeChar(ed, 'X');
  Refresh(ed);
  EXPECT_EQ(pc.fake.writtenRows, (std::vector<std::string>{"1: " + Padded("Xone")}));
  EXPECT_EQ(pc.fake.editorBytes, 80u);
}

TEST(Render, RowsBelowTheTextAreRewrittenBlankAfterADeletion) {
  EditorPc pc;
  EditorState& ed = pc.Open({"one", "two", "three"});
  DeleteLine(ed);
  Refresh(ed);
  // The text now has two lines, but row 3 still showed "three" and has to be written blank.
  EXPECT_EQ(pc.fake.writtenRows,
            (std::vector<std::string>{"1: " + Padded("two"), "2: " + Padded("three"), "3: " + Padded("")}));
}

TEST(Render, HorizontalScrollKeepsTheCursorColumnInTheWindow) {
  EditorPc pc;
  EditorState& ed = pc.Open({"abc"});
  struct Step {
    int col, hscroll, windowColumn;
  };
  // The window column is col - hscroll + 1. Column 81 needs hscroll 2 to land on 80, and 200 needs
  // 121. Column 150 is then still in view, so hscroll stays at 121 and the cursor stands at 30.
  for (Step s : {Step{80, 1, 80}, Step{81, 2, 80}, Step{1, 1, 1}, Step{200, 121, 80}, Step{150, 121, 30}}) {
    ed.view.col = s.col;
    // The column was set directly and not by a command, so the request to place the cursor has to
    // be made here.
    ed.PlaceCursor = true;
    Refresh(ed);
    EXPECT_EQ(ed.view.hscroll, s.hscroll) << s.col;
    EXPECT_EQ(pc.fake.cursorColumn, s.windowColumn) << s.col;
  }
  // The line's capacity (15) lies below hscroll 121: its row shows blank.
  EXPECT_EQ(pc.fake.Row("FAX EDITOR", 1), Padded(""));
}

TEST(Render, TitleFollowsTheWorkFile) {
  EditorPc pc;
  EditorState& ed = pc.Open();
  ShowTitle(ed);
  ed.WorkFile = std::string_view("LETTER.TXT");
  ShowTitle(ed);
  // The name has not changed, so this call must send nothing: four calls give three events.
  ShowTitle(ed);
  ed.WorkFile = std::string_view();
  ShowTitle(ed);
  EXPECT_EQ(pc.fake.events, (std::vector<std::string>{"Title Workfile: NONAME", "Title Workfile: LETTER.TXT",
                                                     "Title Workfile: NONAME"}));
}

TEST(Render, ScreenSizesBeyondTheShadowAreCut) {
  struct Case {
    int rows, columns, editorRows, editorColumns;
  };
  // At most 25 rows and 80 columns are used. At the other end, 1 by 0 is raised to 3 by 1, which
  // leaves one text row inside the frame.
  for (Case c : {Case{43, 132, 25, 80}, Case{10, 40, 10, 40}, Case{1, 0, 3, 1}}) {
    EditorPc pc(1u << 20, c.rows, c.columns);
    EditorState& ed = pc.Open({"0123456789012345678901234567890123456789012345"});
    EXPECT_EQ(ed.ScreenRows, c.editorRows);
    EXPECT_EQ(ed.ScreenColumns, c.editorColumns);
    EXPECT_EQ(ed.view.Height(), c.editorRows - 2);
    ASSERT_EQ(pc.fake.windows.size(), 1u);
    EXPECT_EQ(pc.fake.windows[0].right, c.editorColumns);
    EXPECT_EQ(pc.fake.windows[0].bottom, c.editorRows);
    EXPECT_EQ(pc.fake.Row("FAX EDITOR", 1).size(), static_cast<std::size_t>(c.editorColumns));
  }
}

TEST(Render, ResyncRowsScrollsWhenTheCursorFallsBelowTheView) {
  EditorPc pc(1u << 20, 5, 80);  // three text rows
  EditorState& ed = pc.Open({"a", "b", "c", "d", "e"});
  ed.view.curLine = support::LineAt(ed.view, 5);
  ResyncRows(ed);
  EXPECT_EQ(ed.view.row, 3);
  EXPECT_EQ(ed.view.topLine, support::LineAt(ed.view, 3));
}

}  // namespace
}  // namespace editor
