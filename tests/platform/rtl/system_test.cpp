/*
 * Calls the runtime's system routines from inside the fixture's program: parameters, halting,
 * standard input and output, directories and the heap. Directory calls report failure through
 * IOResult, while GetMem answers with null.
 */
#include "platform/rtl/system.h"

#include <gtest/gtest.h>

#include "tests/support/dos_test.h"

namespace rtl {
namespace {

// Starts the fixture with runs of blanks, a tab and blanks at both ends, so that empty parameters
// would show.
class ParamTest : public support::RtlTest {
 protected:
  ParamTest() : RtlTest("  c:\\fax   25\t80  /NOEMS ") {}
};

TEST_F(ParamTest, ParametersAreSeparatedByBlanks) {
  EXPECT_EQ(ParamCount(), 4);
  EXPECT_EQ(ParamStr(1), "c:\\fax");
  EXPECT_EQ(ParamStr(2), "25");
  EXPECT_EQ(ParamStr(3), "80");
  EXPECT_EQ(ParamStr(4), "/NOEMS");
  EXPECT_EQ(ParamStr(5), "");
  EXPECT_EQ(ParamStr(-1), "");
  // Parameter 0 is the program's own path, while numbers out of range give an empty string.
  EXPECT_EQ(ParamStr(0), "C:\\TEST.EXE");
}

using support::RtlTest;

TEST_F(RtlTest, NoParameters) {
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_EQ(ParamStr(1), "");
}

TEST_F(RtlTest, HaltRunsTheExitProceduresNewestFirst) {
  std::string ran;
  machine.AddProgram("P", [&] {
    AddExitProc([&] { ran += "1"; });
    AddExitProc([&] { ran += "2"; });
    Halt(4);
  });
  EXPECT_EQ(machine.Run("P", "").exitCode, 4);
  EXPECT_EQ(ran, "21");
}

TEST_F(RtlTest, TextGoesToStandardOutputAndLinesComeFromStandardInput) {
  Write("Tivora ");
  WriteLn("installed!");
  WriteLn();
  // Each WriteLn ends its line with CR LF; on input a CR alone ends a line.
  EXPECT_EQ(console.TakeOutput(), "Tivora installed!\r\n\r\n");
  console.Feed("first\rsecond\r");
  EXPECT_EQ(ReadLn(), "first");
  EXPECT_EQ(ReadLn(), "second");
  EXPECT_EQ(ReadLn(), "");  // the input has ended
}

TEST_F(RtlTest, DirectoriesSetTheIoResult) {
  MkDir("FAX");
  EXPECT_EQ(IOResult(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root / "FAX"));
  // Names ignore case, so this is the folder just made.
  MkDir("fax");
  EXPECT_EQ(IOResult(), dos::kAccessDenied);
  MkDir("NONE\\DOC");
  EXPECT_EQ(IOResult(), dos::kPathNotFound);
  ChDir("FAX");
  EXPECT_EQ(GetDir(), "C:\\FAX");
  ChDir("\\NONE");
  EXPECT_EQ(IOResult(), dos::kPathNotFound);
  EXPECT_EQ(GetDir(), "C:\\FAX");
  ChDir("Q:\\");
  EXPECT_EQ(IOResult(), dos::kInvalidDrive);
  // The failed moves left C:\FAX current, so this returns to the root, from where the relative
  // name FAX is found.
  ChDir("..");
  RmDir("FAX");
  EXPECT_EQ(IOResult(), 0);
  EXPECT_FALSE(std::filesystem::exists(root / "FAX"));
}

TEST_F(RtlTest, TheHeapIsTheProgramsOwn) {
  const std::size_t free = MemAvail();
  void* block = GetMem(100);
  ASSERT_NE(block, nullptr);
  EXPECT_LT(MemAvail(), free);
  EXPECT_EQ(GetMem(MaxAvail() + 1), nullptr);
  FreeMem(block, 100);
  EXPECT_EQ(MemAvail(), free);
}

}  // namespace
}  // namespace rtl
