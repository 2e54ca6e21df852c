/*
 * Checks the DOS console: how written characters land on its screen, how keys are read from it,
 * and when its output is visible. The fixture leaves the window screen first, so console output
 * shows at once. The last test goes back to the windows and finds that text written meanwhile is
 * kept until the DOS screen returns.
 */
#include "tests/support/env_test.h"

namespace env::testing {
namespace {

using support::EnvTest;

class DosScreenTest : public EnvTest {
 protected:
  DosScreenTest() { Windows().LeaveWindowScreen(); }
  dos::Console& Console() { return Environment().Console(); }
};

TEST_F(DosScreenTest, ControlCharactersActAsOnAPc) {
  // The tab goes on to column 9, the backspace lets Y replace z, and the carriage return lets 1
  // replace x. The line feed alone keeps the column, so the cursor ends in column 1, counted from
  // 0.
  Console().Write("ab\tc\r\nxyz\bY\r1\a\n");
  EXPECT_EQ(Cut(1, 1, 10), "ab      c ");
  EXPECT_EQ(Cut(2, 1, 4), "1yY ");
  EXPECT_EQ(Term().BellCount(), 1);
  EXPECT_EQ(Environment().Screen().cursor.row, 2);
  EXPECT_EQ(Environment().Screen().cursor.column, 1);
}

TEST_F(DosScreenTest, LongLinesWrapAndTheScreenScrolls) {
  Console().Write(std::string(85, 'w') + "\r\n");
  for (int i = 1; i <= 23; ++i) Console().Write("line " + std::to_string(i) + "\r\n");
  // Two rows of w's, 23 lines and the cursor's row are 26: the first went off the top.
  EXPECT_EQ(Cut(1, 1, 6), "wwwww ");
  EXPECT_EQ(Cut(2, 1, 6), "line 1");
  EXPECT_EQ(Cut(24, 1, 7), "line 23");
  EXPECT_EQ(Cut(25, 1, 7), "       ");
  EXPECT_EQ(Environment().Screen().cursor.row, 24);
}

TEST_F(DosScreenTest, ReadingGivesCharactersAndExtendedKeysAsZeroThenScan) {
  Term().PushScript("a F7 Enter Esc");
  EXPECT_EQ(Console().ReadChar(), 'a');
  EXPECT_EQ(Console().ReadChar(), 0);
  EXPECT_EQ(Console().ReadChar(), pc::scan::F7);
  EXPECT_EQ(Console().ReadChar(), 13);
  EXPECT_EQ(Console().ReadChar(), 27);
  Term().SetIdleLimit(std::chrono::milliseconds(5));
  // Running out of keys gives -1 here, where ReadKeyText throws.
  EXPECT_EQ(Console().ReadChar(), -1);
}

TEST_F(DosScreenTest, OutputShowsAtOnceOnlyWhileTheDosScreenShows) {
  Console().Write("shown");
  EXPECT_EQ(Term().Line(1).substr(0, 5), "shown");
  Windows().EnterWindowScreen();
  Console().Write(" later");
  EXPECT_NE(Term().Line(1).substr(0, 5), "shown");
  Windows().LeaveWindowScreen();
  EXPECT_EQ(Term().Line(1).substr(0, 11), "shown later");
}

}  // namespace
}  // namespace env::testing
