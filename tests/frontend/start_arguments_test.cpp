/*
 * Passes start parameters and a home directory to ReadStartArguments and checks the work directory
 * and screen size that come back, including the fallback to the FAX folder of the home directory.
 */
#include <gtest/gtest.h>

#include "frontend/work_directories.h"
#include "tests/support/dos_pc.h"

namespace frontend {
namespace {

struct Case {
  std::vector<std::string> params;
  std::string rixo;
  std::string faxDir;
  int rows, columns;
};

TEST(StartArguments, WorkDirectoryAndScreenSize) {
  support::DosPc pc("start-arguments");
  pc.StartProgram("PRAVEN");
  // A screen size counts only when both numbers are given: "43" alone leaves 25 by 80, and the
  // unreadable "abc" falls back to 80 without losing the 43 rows. The first parameter is taken as
  // a directory whatever it looks like, even "/NOEMS".
  const Case cases[] = {
      {{"d:\\work"}, "C:\\RIXO", "D:\\WORK\\", 25, 80},
      {{"d:\\work\\"}, "C:\\RIXO", "D:\\WORK\\", 25, 80},
      {{"d:\\work", "43", "abc"}, "C:\\RIXO", "D:\\WORK\\", 43, 80},
      {{"d:\\work", "43"}, "C:\\RIXO", "D:\\WORK\\", 25, 80},
      {{"d:\\work", "50", "132"}, "C:\\RIXO", "D:\\WORK\\", 50, 132},
      {{"/NOEMS"}, "C:\\RIXO", "/NOEMS\\", 25, 80},
      {{}, "C:\\RIXO", "C:\\RIXO\\FAX\\", 25, 80},
      {{}, "", "\\FAX\\", 25, 80},
      // A folder whose GROUP folder would not fit the directory fields.
      {{"c:\\a-very-long-name\\deeper"}, "C:\\RIXO", "C:\\RIXO\\FAX\\", 25, 80},
  };
  for (const Case& c : cases) {
    const StartArguments args = ReadStartArguments(c.params, c.rixo);
    EXPECT_EQ(args.faxDir, c.faxDir);
    EXPECT_EQ(args.rows, c.rows);
    EXPECT_EQ(args.columns, c.columns);
  }
  // The refused long folder is reported on the console as well as replaced.
  EXPECT_NE(pc.console.Output().find("Work directory too long"), std::string::npos);
}

}  // namespace
}  // namespace frontend
