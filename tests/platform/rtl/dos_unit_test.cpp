/*
 * Calls the runtime's DOS routines from inside the fixture's program, against a temporary folder
 * that serves as drive C:. Tests that need host files lay them out first, then call a routine and
 * read its result from DosError, a return value or an output argument. The last test runs a second
 * program to its resident end and looks at the heap it leaves behind.
 */
#include "platform/rtl/dos_unit.h"

#include <gtest/gtest.h>

#include "tests/support/dos_test.h"

namespace rtl {
namespace {

using support::RtlTest;

TEST_F(RtlTest, FExpandGivesTheFullUpperCasePath) {
  HostFile("FAX/DOC/X", "");
  std::filesystem::create_directory(root.parent_path() / (root.filename().string() + "-d"));
  drives.Map('D', root.parent_path() / (root.filename().string() + "-d"));
  ChDir("C:\\FAX\\DOC");
  ASSERT_EQ(IOResult(), 0);
  // Climbing stops at the root, so three steps up from C:\FAX\DOC still give C:\Z. An empty name
  // gives the current folder with a closing backslash.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a.txt", "C:\\FAX\\DOC\\A.TXT"},  {"..\\group\\x.fax", "C:\\FAX\\GROUP\\X.FAX"},
      {"\\..\\..\\y", "C:\\Y"},          {"..\\..\\..\\z", "C:\\Z"},
      {".\\p\\.\\q", "C:\\FAX\\DOC\\P\\Q"}, {"", "C:\\FAX\\DOC\\"},
      {"sub\\", "C:\\FAX\\DOC\\SUB\\"},  {"d:name", "D:\\NAME"},
      {"c:/fax", "C:\\FAX"},             {"C:\\", "C:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(FExpand(c.in), c.out) << c.in;
}

TEST_F(RtlTest, FindFirstAndNextWithDosError) {
  HostFile("DOC/A.TXT", "abc");
  HostFile("DOC/B.TXT", "");
  HostFile("DOC/C.PCX", "");
  std::filesystem::create_directory(root / "DOC" / "SUB.TXT");
  SearchRec rec;
  FindFirst("C:\\DOC\\*.TXT", dos::kArchive, rec);
  ASSERT_EQ(DosError(), 0);
  EXPECT_EQ(rec.name, "A.TXT");
  EXPECT_EQ(rec.size, 3);
  EXPECT_EQ(rec.attr, dos::kArchive);
  FindNext(rec);
  EXPECT_EQ(DosError(), 0);
  EXPECT_EQ(rec.name, "B.TXT");
  FindNext(rec);  // the folder SUB.TXT is not asked for
  EXPECT_EQ(DosError(), dos::kNoMoreFiles);
  // A missing folder is a path error; a folder without a match is just the end of a search.
  FindFirst("C:\\NONE\\*.*", dos::kAnyFile, rec);
  EXPECT_EQ(DosError(), dos::kPathNotFound);
  FindFirst("C:\\DOC\\*.DOC", dos::kAnyFile, rec);
  EXPECT_EQ(DosError(), dos::kNoMoreFiles);
}

TEST_F(RtlTest, FindLeavesTheProgramsDtaAlone) {
  HostFile("A.TXT", "");
  // DOS writes search results to the DTA, and the program may have set its own, so a search must
  // not leave it pointing elsewhere.
  const pc::FarPtr before = program->dta;
  SearchRec rec;
  FindFirst("*.*", 0, rec);
  EXPECT_EQ(program->dta, before);
}

TEST_F(RtlTest, GetEnvIgnoresTheCaseOfTheName) {
  EXPECT_EQ(GetEnv("RIXO"), "C:\\RIXO");
  EXPECT_EQ(GetEnv("rixo"), "C:\\RIXO");
  // RIX is only the start of RIXO and must not match it.
  EXPECT_EQ(GetEnv("RIX"), "");
  EXPECT_EQ(GetEnv("NONE"), "");
}

TEST_F(RtlTest, AttributesAndStampsThroughTheDosUnit) {
  HostFile("F.TXT", "");
  std::uint16_t attr = 0;
  GetFAttr("F.TXT", attr);
  EXPECT_EQ(DosError(), 0);
  EXPECT_EQ(attr, dos::kArchive);
  GetFAttr("G.TXT", attr);
  EXPECT_EQ(DosError(), dos::kFileNotFound);

  File f("F.TXT", 1);
  f.Reset();
  // The upper half is the date word, 7 March 1994 with 14 years since 1980; the lower half is
  // 09:00.
  const std::int32_t stamp = (static_cast<std::int32_t>((14 << 9) | (3 << 5) | 7) << 16) | (9 << 11);
  SetFTime(f, stamp);
  std::int32_t back = 0;
  GetFTime(f, back);
  EXPECT_EQ(back, stamp);
}

TEST_F(RtlTest, DateTimeAndVectors) {
  machine.Clock().SetFixed({2003, 3, 7, 9, 5, 3});
  std::uint16_t y, m, d, w;
  GetDate(y, m, d, w);
  EXPECT_EQ(y, 2003);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 7);
  SetTime(12, 0, 0, 0);
  std::uint16_t h, mi, s, hs;
  GetTime(h, mi, s, hs);
  EXPECT_EQ(h, 12);
  SetIntVec(0x1B, pc::MakeFar(0x2000, 0x10));
  EXPECT_EQ(GetIntVec(0x1B), pc::MakeFar(0x2000, 0x10));
}

TEST_F(RtlTest, KeepStaysResidentWithTheHeapItKept) {
  machine.AddProgram("TSR", [] {
    ASSERT_NE(GetMem(1000), nullptr);
    // The block ends at 1000, so the new end is 1256. It has to be set before Keep, which ends the
    // run.
    SetHeapEnd(HeapUsedEnd() + 256);
    AddExitProc([] { FAIL() << "exit procedures do not run when staying resident"; });
    Keep(0);
  });
  const pc::RunResult result = machine.Run("TSR", "");
  EXPECT_TRUE(result.resident);
  EXPECT_EQ(result.exitCode, 0);
  const auto& tsr = *machine.Programs().back();
  EXPECT_EQ(tsr.heap.Budget(), 1000u + 256u);
}

}  // namespace
}  // namespace rtl
