/*
 * Checks how windows are composed on the screen: frames, titles, what covers what, scrolling, and
 * who owns a window. Programs write into a window's text area, and the screen is composed from
 * those areas, so the tests write and then read back what shows. Rows and columns given to Cut
 * count from 1, while the cursor and scrolling rows of the terminal's screen count from 0. Much of
 * it concerns the status window, which stays above later windows until one of them needs the place
 * for its text.
 */
#include "platform/env/attributes.h"
#include "tests/support/env_test.h"

namespace env::testing {
namespace {

using support::EnvTest;

using WindowsTest = EnvTest;

TEST_F(WindowsTest, FrameHoldsTitleFooterAndText) {
  WindowHandle w = MakeOpen(20, 5, 30, 10, 60, 20, "Fax Menu");
  Windows().WriteAt(w, 1, 1, "Edit fax");
  Windows().SetWindowFooter(w, "F1");
  // The frame has 29 cells between its corners, and the title with its two blanks takes 10. Of the
  // 19 left, 9 go before it and 10 after it.
  EXPECT_EQ(Cut(10, 30, 60), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD Fax Menu \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  // The literal is split because E is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(Cut(11, 30, 40), "\xBA" "Edit fax  ");
  EXPECT_EQ(Cut(20, 42, 47), "\xCD F1 \xCD");
  EXPECT_EQ(Cut(20, 60, 60), "\xBC");
  // Beyond the 20 x 5 text area the inside is blank.
  EXPECT_EQ(Cut(16, 31, 59), std::string(29, ' '));
}

TEST_F(WindowsTest, LaterWindowCoversEarlierAndClosingUncoversIt) {
  WindowHandle under = MakeOpen(30, 3, 10, 5, 41, 9, "Under");
  Windows().WriteAt(under, 1, 2, "underneath text here");
  WindowHandle over = MakeOpen(10, 1, 15, 6, 26, 8, "Over");
  Windows().WriteAt(over, 1, 1, "on top");
  EXPECT_EQ(Cut(7, 11, 31), "unde\xBA" "on top    \xBA" "here ");
  Windows().CloseWindow(over);
  EXPECT_EQ(Cut(7, 11, 31), "underneath text here ");
  ASSERT_EQ(disposed_.size(), 1u);
  EXPECT_EQ(disposed_[0], over);
}

TEST_F(WindowsTest, ActiveWindowHasDoubleFrameInactiveSingle) {
  WindowHandle w = MakeOpen(10, 1, 10, 5, 21, 7, "");
  EXPECT_EQ(Cut(5, 10, 10), "\xC9");
  Windows().DeactivateWindow(w);
  EXPECT_EQ(Cut(5, 10, 10), "\xDA");
  EXPECT_EQ(AttributeAt(5, 10), colour::kFrameInactive);
}

TEST_F(WindowsTest, WindowWithoutInputStaysAboveLaterInputWindows) {
  WindowHandle status = MakeOpen(65, 2, 5, 20, 75, 24, "Current Fax Status", 16);
  Windows().WriteAt(status, 1, 1, "Idle");
  MakeOpen(80, 24, 1, 1, 80, 25, "FAX EDITOR");
  EXPECT_EQ(Cut(21, 5, 10), "\xB3" "Idle ");
  EXPECT_EQ(Cut(1, 35, 46), " FAX EDITOR ");
}

// Text row 21 is screen row 22, inside the status window's rows 20 to 24, so moving the cursor
// there brings the editor to the front. Moving it out again gives the place back to the status
// window, with no call to reorder the windows.
TEST_F(WindowsTest, WindowTypedInComesAboveTheStatusWindowWhileItsCursorIsUnderIt) {
  WindowHandle status = MakeOpen(65, 2, 5, 20, 75, 24, "Current Fax Status", 16);
  Windows().WriteAt(status, 1, 1, "Idle");
  WindowHandle editor = MakeOpen(80, 24, 1, 1, 80, 25, "FAX EDITOR");
  Windows().WriteAt(editor, 1, 21, "typed here");
  Windows().GotoAt(editor, 11, 21);
  EXPECT_EQ(Cut(22, 2, 11), "typed here");
  EXPECT_TRUE(Term().Screen().cursor.visible);
  Windows().GotoAt(editor, 1, 1);
  EXPECT_EQ(Cut(21, 5, 10), "\xB3" "Idle ");
}

// Where the window in use shows its text across the whole screen with
// nothing over it: the rows its scrolling moves (0-based).
TEST_F(WindowsTest, TheScrollingRowsAreTheWindowInUsesWithNothingOverThem) {
  const auto scrolling = [this] {
    // The terminal holds the last screen presented, so without this the rows would be those from
    // before the change.
    Environment().Present();
    return Term().Screen().scrolling;
  };
  MakeOpen(65, 2, 5, 20, 75, 24, "Current Fax Status", 16);
  WindowHandle editor = MakeOpen(80, 24, 1, 1, 80, 25, "FAX EDITOR");
  // Rows 1 to 18 are screen rows 2 to 19: the text starts below the editor's top frame and ends
  // above the status window's frame on row 20.
  EXPECT_EQ(scrolling(), (screen::RowSpan{1, 18}));
  // Come up over the status window, all its text rows are its own.
  Windows().GotoAt(editor, 11, 21);
  EXPECT_EQ(scrolling(), (screen::RowSpan{1, 23}));
  Windows().GotoAt(editor, 1, 1);
  // A window in use that is not as wide as the screen scrolls no rows of it.
  WindowHandle menu = MakeOpen(20, 5, 30, 10, 60, 20, "Fax Menu");
  EXPECT_TRUE(scrolling().Empty());
  Windows().CloseWindow(menu);
  EXPECT_EQ(scrolling(), (screen::RowSpan{1, 18}));
}

// What counts is the text that would be hidden. The menu's text ends on row 15, so it stays below
// although its frame meets the status window. The log has text on row 20, so it comes above until
// it is closed.
TEST_F(WindowsTest, AWindowThatWouldLoseTextToTheStatusWindowComesAboveIt) {
  WindowHandle status = MakeOpen(65, 2, 5, 20, 75, 24, "Current Fax Status", 16);
  Windows().WriteAt(status, 1, 1, "Idle");
  // The fax menu only lays its bottom frame on the status window's title.
  MakeOpen(20, 5, 30, 10, 60, 20, "Fax Menu");
  EXPECT_NE(Cut(20, 5, 75).find("Current Fax Status"), std::string::npos) << Cut(20, 5, 75);
  // The message log's fifteenth row lies on screen row 20.
  WindowHandle log = MakeOpen(70, 15, 5, 5, 75, 21, "SYSTEM MESSAGES");
  Windows().WriteAt(log, 1, 15, "the newest line");
  EXPECT_EQ(Cut(20, 6, 20), "the newest line");
  Windows().CloseWindow(log);
  EXPECT_EQ(Cut(21, 5, 10), "\xB3" "Idle ");
}

// The box is asked for with its top and bottom both on row 20, which leaves no room for text
// between them. It is shown one row larger on each side, with the frame on 19 and 21 and the
// question on 20.
TEST_F(WindowsTest, QuestionBoxShowsAboveTheStatusWindow) {
  MakeOpen(65, 2, 5, 20, 75, 24, "Current Fax Status", 16);
  // AskKey's box for a question of 20 characters.
  WindowHandle box = MakeOpen(20, 1, 29, 20, 51, 20, "Error Message");
  Windows().WriteAt(box, 1, 1, "Disk is full now!!!!");
  EXPECT_EQ(Cut(20, 29, 51), "\xBA" "Disk is full now!!!! \xBA");
  EXPECT_EQ(Cut(19, 29, 31), "\xC9\xCD\xCD");
  EXPECT_EQ(Cut(21, 29, 29), "\xC8");
}

// The error text is on row 16, clear of the status window. Only the bottom frame reaches row 20,
// but it carries the footer, which has to be readable there. The status text on row 21 stays in
// view.
TEST_F(WindowsTest, ErrorBoxAndItsFooterShowAboveTheStatusWindow) {
  WindowHandle status = MakeOpen(65, 2, 5, 20, 75, 24, "Current Fax Status", 16);
  Windows().WriteAt(status, 1, 1, "Waiting for event...");
  WindowHandle error = MakeOpen(28, 1, 20, 15, 80, 20, "Error");
  Windows().SetWindowFooter(error, "Press any key to continue");
  Windows().WriteAt(error, 1, 1, "Fax contains empty pages...");
  EXPECT_NE(Cut(20, 20, 80).find(" Press any key to continue "), std::string::npos) << Cut(20, 20, 80);
  EXPECT_EQ(Cut(20, 80, 80), "\xBC");
  EXPECT_EQ(Cut(21, 6, 25), "Waiting for event...");
  Windows().CloseWindow(error);
  EXPECT_EQ(Cut(20, 5, 6), "\xDA\xC4");
}

TEST_F(WindowsTest, FrameThatWouldLeaveTheScreenStaysOnIt) {
  // The error box reaches column 80 and the editor covers the screen.
  WindowHandle error = MakeOpen(28, 1, 20, 15, 80, 20, "Error");
  Windows().WriteAt(error, 1, 1, "x");
  EXPECT_EQ(Cut(15, 80, 80), "\xBB");
  EXPECT_EQ(Cut(16, 20, 21), "\xBA" "x");
}

// The view moves just far enough to show the cursor. Column 80 in a view of 78 shifts it by two,
// so c comes first and H stands in screen column 79. Going to column 1 of row 24 takes that shift
// back and moves the view down by one row.
TEST_F(WindowsTest, LargeTextAreaScrollsToShowTheCursor) {
  // 80 x 24 cells shown through the editor window's 78 x 23.
  WindowHandle editor = MakeOpen(80, 24, 1, 1, 80, 25, "FAX EDITOR");
  Windows().WriteAt(editor, 1, 1, "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefGH");
  Windows().WriteAt(editor, 1, 24, "last row");
  EXPECT_EQ(Cut(2, 2, 4), "abc");
  Windows().GotoAt(editor, 80, 1);
  EXPECT_EQ(Cut(2, 2, 4), "cde");
  EXPECT_EQ(Cut(2, 79, 79), "H");
  Windows().GotoAt(editor, 1, 24);
  EXPECT_EQ(Cut(24, 2, 9), "last row");
  Environment().Present();
  EXPECT_EQ(Term().Screen().cursor.row, 23);
  EXPECT_EQ(Term().Screen().cursor.column, 1);
}

// From column 3 of a five-column area only "abc" fits, and the rest is dropped, not wrapped. A
// start in column 0 writes nothing at all, not even the part that would lie inside.
TEST_F(WindowsTest, WriteAtIsCutAtTheTextAreaAndIgnoresRowsOutside) {
  WindowHandle w = MakeOpen(5, 2, 10, 5, 30, 10, "");
  Windows().WriteAt(w, 3, 1, "abcdef");
  Windows().WriteAt(w, 1, 3, "outside");
  Windows().WriteAt(w, 0, 2, "zero");
  EXPECT_EQ(Cut(6, 11, 18), "  abc   ");
  EXPECT_EQ(Cut(7, 11, 18), "        ");
  EXPECT_EQ(Cut(8, 11, 18), "        ");
}

// The buffer holds two bytes for each cell, first the character and then its attribute, so the
// third cell is at byte 4. A program may write there directly, and the next look at the screen
// shows it.
TEST_F(WindowsTest, CellsOfTheBufferAreWhatTheWindowShows) {
  WindowHandle w = MakeOpen(4, 1, 10, 5, 20, 7, "");
  Windows().WriteAt(w, 1, 1, "AB");
  auto* cells = static_cast<std::uint8_t*>(machine.Far().Object(w->cellBuffer));
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells[0], 'A');
  EXPECT_EQ(cells[2], 'B');
  EXPECT_EQ(cells[1], colour::kText);
  EXPECT_EQ(w->columns, 4);
  EXPECT_EQ(w->rows.Get(), 1);
  cells[4] = 'C';
  EXPECT_EQ(Cut(6, 11, 13), "ABC");
}

// A window belongs to the program that was current when it was made, whether it was opened or not.
// Releasing disposes of the owner's windows, here the later one first, and gives their memory back
// to that program's heap. The other program's window stays until its own release.
TEST_F(WindowsTest, ReleaseOwnerDiscardsOnlyThatProgramsWindows) {
  WindowHandle mine = MakeOpen(10, 1, 5, 5, 20, 7, "mine");
  WindowHandle hidden = Make(48, 10, 1, 5, 10, 20, 12, "never opened");
  pc::ProgramContext& other = machine.NewProgram("OTHER", "");
  WindowHandle theirs;
  {
    pc::ProgramScope scope(other);
    theirs = MakeOpen(10, 1, 40, 5, 60, 7, "theirs");
  }
  const std::size_t free = program->heap.MemAvail();
  Windows().ReleaseOwner(program->pspSegment);
  EXPECT_EQ(disposed_, (std::vector<WindowRecord*>{hidden, mine}));
  EXPECT_GT(program->heap.MemAvail(), free);
  EXPECT_EQ(Cut(5, 40, 41), "\xC9\xCD");
  EXPECT_EQ(Cut(5, 5, 6), "  ");  // the desktop
  Windows().CloseWindow(mine);  // gone already: nothing happens
  EXPECT_EQ(disposed_.size(), 2u);
  Windows().ReleaseOwner(other.pspSegment);
  EXPECT_EQ(disposed_.back(), theirs);
}

// When a program just ends, its windows leave the screen without the dispose procedure being
// called for them.
TEST_F(WindowsTest, WindowsOfAProgramThatEndedWithoutReleaseAreDropped) {
  machine.AddProgram("LEAKY", [this] {
    WindowHandle w = MakeOpen(10, 1, 5, 5, 20, 7, "leaky");
    Windows().WriteAt(w, 1, 1, "still here");
  });
  machine.Run("LEAKY", "");
  EXPECT_EQ(Cut(5, 5, 6), "  ");  // the desktop
  EXPECT_TRUE(disposed_.empty());
}

// A field without a window returns its text unchanged and reports Esc, so the caller sees it as
// given up. A choice leaves the index as it was.
TEST_F(WindowsTest, EmptyHandleIsIgnored) {
  KeyText key = pc::kNoKey;
  Windows().WriteAt(nullptr, 1, 1, "x");
  Windows().OpenWindow(nullptr);
  Windows().CloseWindow(nullptr);
  EXPECT_EQ(Windows().EditField(nullptr, 1, 1, 5, "keep", "_", key), "keep");
  EXPECT_EQ(key, pc::kEsc);
  std::int16_t index = 3;
  Windows().ChooseLine(nullptr, 1, 1, 5, 5, 1, 1, index, key);
  EXPECT_EQ(index, 3);
}

// Both screens keep their contents while the other one shows: the console text written under the
// windows appears on leaving them, and the window is intact on coming back.
TEST_F(WindowsTest, DosScreenAndWindowScreenSwitch) {
  WindowHandle w = MakeOpen(10, 1, 5, 5, 20, 7, "win");
  Windows().WriteAt(w, 1, 1, "window");
  Environment().Console().Write("C:\\>dir\r\n");
  EXPECT_FALSE(*Windows().DosScreenFlag());
  Windows().LeaveWindowScreen();
  EXPECT_TRUE(*Windows().DosScreenFlag());
  EXPECT_EQ(Cut(1, 1, 7), "C:\\>dir");
  Windows().EnterWindowScreen();
  EXPECT_EQ(Cut(6, 6, 11), "window");
}

}  // namespace
}  // namespace env::testing

namespace env::testing {
namespace {

// The screen is composed again only when something it is made of changed,
// and that includes a text area its owner wrote into without the module.
TEST_F(EnvTest, AnIdleScreenIsNotSentAgainButEveryChangeIs) {
  WindowHandle w = MakeOpen(20, 5, 30, 10, 60, 20, "Fax Menu");
  Windows().WriteAt(w, 1, 1, "Edit fax");
  Environment().Present();
  const int presents = Term().PresentCount();
  for (int i = 0; i < 3; ++i) {
    Windows().WriteAt(w, 1, 1, "Edit fax");  // the same text again, as a status poll writes it
    Environment().Present();
  }
  EXPECT_EQ(Term().PresentCount(), presents);
  auto* cells = static_cast<std::uint8_t*>(machine.Far().Object(w->cellBuffer));
  cells[0] = 'X';  // straight into the buffer
  EXPECT_EQ(Cut(11, 31, 38), "Xdit fax");
  Windows().GotoAt(w, 3, 2);
  Environment().Present();
  EXPECT_EQ(Term().Screen().cursor.column, 32);
  // One present is for the X put into the buffer, which Cut brought to the screen, and one for the
  // moved cursor. The three repeated writes added none.
  EXPECT_EQ(Term().PresentCount(), presents + 2);
}

}  // namespace
}  // namespace env::testing
