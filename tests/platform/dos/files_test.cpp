/*
 * Checks the INT 21h file calls from both sides: a test acts through DOS handles and then compares
 * bytes, names or stamps with the host file, or prepares a host file and reads it through DOS.
 * Handles are small numbers in a table kept per process, and several tests depend on which numbers
 * are taken. Errors arrive as a negative handle from Open and Create, and as carry with AX from
 * the calls that return registers.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include "tests/support/dos_test.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

using support::DosTest;

// The count includes the entries for "." and ".." and the descriptor opendir itself uses, so only
// the difference between two counts means anything. It is 0 if the folder cannot be opened.
int OpenHostDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  return count;
}


TEST_F(DosTest, CreateWriteCloseReadBackByteForByte) {
  const int h = Create("c:\\data.bin");
  ASSERT_GE(h, static_cast<int>(kFirstFileHandle));
  // The length is given because the text starts with a NUL, which would otherwise end it at once.
  // 1Ah and CR LF are there to show that nothing is treated as text on the way.
  std::string bytes("\0\x01\xFF\x1A\r\nend", 9);
  const auto w = WriteBytes(h, bytes);
  ASSERT_FALSE(w.Carry());
  EXPECT_EQ(w.AX, bytes.size());
  EXPECT_EQ(Close(h), 0);
  EXPECT_EQ(support::ReadFile(root / "DATA.BIN"), bytes);  // created upper case

  const int r = Open("Data.Bin", 0);
  pc::RegisterRecord regs;
  EXPECT_EQ(ReadBytes(r, 100, &regs), bytes);
  EXPECT_EQ(regs.AX, bytes.size());
  EXPECT_EQ(ReadBytes(r, 100, &regs), "");  // the end reads as 0 bytes, not an error
  EXPECT_FALSE(regs.Carry());
}

TEST_F(DosTest, WritingZeroBytesTruncatesAtThePosition) {
  HostFile("T.TXT", "0123456789");
  const int h = Open("T.TXT");
  pc::RegisterRecord regs;
  regs.BX = static_cast<std::uint16_t>(h);
  regs.DX = 4;
  ASSERT_FALSE(Call(0x4200, regs).Carry());
  // A write with CX 0 cuts the file at the current position: after the seek to 4, "0123" stays of
  // the ten bytes.
  EXPECT_EQ(WriteBytes(h, "").AX, 0);
  Close(h);
  EXPECT_EQ(support::ReadFile(root / "T.TXT"), "0123");
}

TEST_F(DosTest, SeekGivesTheNewPositionInDxAx) {
  // 70000 does not fit in 16 bits, so both halves of the result are needed: DX is 1 and AX is
  // 4464.
  HostFile("S.TXT", std::string(70000, 'x'));
  const int h = Open("S.TXT", 0);
  pc::RegisterRecord regs;
  regs.BX = static_cast<std::uint16_t>(h);
  regs = Call(0x4202, regs);  // end
  EXPECT_EQ((std::uint32_t{regs.DX} << 16) | regs.AX, 70000u);
  regs = {};
  regs.BX = static_cast<std::uint16_t>(h);
  regs.CX = 0xFFFF;
  regs.DX = 0xFFFF;  // -1 from the end
  regs = Call(0x4202, regs);
  EXPECT_EQ((std::uint32_t{regs.DX} << 16) | regs.AX, 69999u);
  regs = {};
  regs.BX = static_cast<std::uint16_t>(h);
  regs.CX = 0xFFFF;
  // CX:DX is a signed offset, here FFFF0000h or -65536, and counted from the start it lands before
  // the file.
  regs.DX = 0x0000;  // before the start
  regs = Call(0x4200, regs);
  EXPECT_TRUE(regs.Carry());
}

TEST_F(DosTest, CreateReplacesAnExistingFileButNotAReadOnlyOne) {
  HostFile("OLD.TXT", "old contents");
  const int h = Create("old.txt");
  ASSERT_GE(h, 0);
  Close(h);
  EXPECT_EQ(support::ReadFile(root / "OLD.TXT"), "");

  HostFile("KEEP.TXT", "keep");
  pc::RegisterRecord regs;
  regs.CX = kReadOnly;
  ASSERT_FALSE(NameCall(0x4301, "KEEP.TXT", regs).Carry());
  EXPECT_EQ(Create("KEEP.TXT"), -kAccessDenied);
  // Mode 1 asks to write and is refused by the attribute, while mode 0 below still reads the file.
  EXPECT_EQ(Open("KEEP.TXT", 1), -kAccessDenied);
  EXPECT_EQ(NameCall(0x4100, "KEEP.TXT").AX, kAccessDenied);
  EXPECT_EQ(support::ReadFile(root / "KEEP.TXT"), "keep");
  const int r = Open("KEEP.TXT", 0);
  EXPECT_EQ(ReadBytes(r, 10), "keep");
}

TEST_F(DosTest, AccessModesAreEnforcedPerHandle) {
  HostFile("M.TXT", "abc");
  const int reader = Open("M.TXT", 0);
  EXPECT_EQ(WriteBytes(reader, "x").AX, kAccessDenied);
  const int writer = Open("M.TXT", 1);
  pc::RegisterRecord regs;
  ReadBytes(writer, 1, &regs);
  EXPECT_TRUE(regs.Carry());
  EXPECT_EQ(regs.AX, kAccessDenied);
  EXPECT_EQ(Open("M.TXT", 3), -kInvalidAccessCode);
  EXPECT_EQ(Open("\\", 0), -kAccessDenied);  // a folder is not a file
}

TEST_F(DosTest, TwentyHandlesPerProcessThenTooManyOpenFiles) {
  HostFile("F.TXT", "");
  std::vector<int> handles;
  for (int h = Open("F.TXT"); h >= 0; h = Open("F.TXT")) handles.push_back(h);
  // The loop stops at the first negative result. Handles below kFirstFileHandle are taken from the
  // start, so the files get what is left of the kMaxHandles slots.
  EXPECT_EQ(handles.size(), kMaxHandles - kFirstFileHandle);
  EXPECT_EQ(Open("F.TXT"), -kTooManyOpenFiles);
  EXPECT_EQ(Create("G.TXT"), -kTooManyOpenFiles);
  // With no free handle the call must fail before it touches the host, or an empty file would be
  // left behind.
  EXPECT_FALSE(std::filesystem::exists(root / "G.TXT"));
  EXPECT_EQ(Close(handles[4]), 0);
  EXPECT_EQ(Open("F.TXT"), handles[4]);  // the lowest free handle comes back
}

TEST_F(DosTest, BadHandlesAreInvalid) {
  // 19 is the last number of a table of twenty and not open, while 200 lies beyond the table; both
  // give the same error.
  EXPECT_EQ(Close(19), kInvalidHandle);
  EXPECT_EQ(Close(200), kInvalidHandle);
  pc::RegisterRecord regs;
  ReadBytes(7, 1, &regs);
  EXPECT_TRUE(regs.Carry());
  EXPECT_EQ(regs.AX, kInvalidHandle);
  HostFile("F.TXT", "");
  const int h = Open("F.TXT");
  EXPECT_EQ(Close(h), 0);
  EXPECT_EQ(Close(h), kInvalidHandle);
  EXPECT_EQ(WriteBytes(h, "x").AX, kInvalidHandle);
}

TEST_F(DosTest, HandlesAreClosedWhenTheProcessEnds) {
  HostFile("F.TXT", "x");
  machine.AddProgram("OPENER", [this] {
    // The program leaves its five files open on purpose; ending it has to give the host
    // descriptors back.
    for (int i = 0; i < 5; ++i) ASSERT_GE(Open("C:\\F.TXT"), 0);
  });
  const int before = OpenHostDescriptors();
  machine.Run("OPENER", "");
  EXPECT_EQ(OpenHostDescriptors(), before);
}

TEST_F(DosTest, HandlesBelongToTheirProcess) {
  HostFile("F.TXT", "mine");
  const int h = Open("F.TXT");
  pc::ProgramContext& other = machine.NewProgram("OTHER", "");
  // From here to the end of the test the other program is current, so the same number is looked up
  // in its table.
  pc::ProgramScope inOther(other);
  pc::RegisterRecord regs;
  regs.BX = static_cast<std::uint16_t>(h);
  regs.CX = 4;
  regs.DS = other.transferSegment;
  EXPECT_EQ(Call(0x3F00, regs).AX, kInvalidHandle);
}

TEST_F(DosTest, TheConsoleIsHandlesZeroToTwo) {
  WriteBytes(1, "out ");
  WriteBytes(2, "err");
  EXPECT_EQ(console.TakeOutput(), "out err");

  // The backspace takes the b away, so the first line is "ac" plus CR LF, four bytes. The first
  // read takes two of them and the second gets the other two, not the next line.
  console.Feed("ab\bc\rnext\r");
  EXPECT_EQ(ReadBytes(0, 2), "ac");  // the rest of the line waits for the next read
  EXPECT_EQ(ReadBytes(0, 100), "\r\n");
  EXPECT_EQ(ReadBytes(0, 100), "next\r\n");
  EXPECT_EQ(console.TakeOutput(), "ab\b \bc\r\nnext\r\n");  // echoed as typed
  EXPECT_EQ(ReadBytes(0, 100), "");  // the input has ended
}

TEST_F(DosTest, RenameMovesWithinADriveButNeverOverAnEntry) {
  HostFile("A.TXT", "a");
  HostFile("B.TXT", "b");
  std::filesystem::create_directory(root / "SUB");
  auto rename = [&](const std::string& from, const std::string& to) {
    // The new name goes to 200h because NameCall puts the old one at offset 0 of the same segment.
    machine.Memory().WriteZ(program->transferSegment, 0x200, to);
    pc::RegisterRecord regs;
    regs.ES = program->transferSegment;
    regs.DI = 0x200;
    const auto r = NameCall(0x5600, from, regs);
    return r.Carry() ? r.AX : 0;
  };
  EXPECT_EQ(rename("A.TXT", "b.txt"), kAccessDenied);
  EXPECT_EQ(rename("A.TXT", "sub\\moved.txt"), 0);
  EXPECT_EQ(support::ReadFile(root / "SUB" / "MOVED.TXT"), "a");
  EXPECT_EQ(rename("A.TXT", "C.TXT"), kFileNotFound);
  EXPECT_EQ(rename("B.TXT", "NONE\\C.TXT"), kPathNotFound);
  EXPECT_EQ(rename("B.TXT", "D:\\C.TXT"), kNotSameDevice);
}

TEST_F(DosTest, AttributesOfFilesAndFolders) {
  HostFile("F.TXT", "");
  std::filesystem::create_directory(root / "DIR");
  EXPECT_EQ(NameCall(0x4300, "F.TXT").CX, kArchive);
  EXPECT_EQ(NameCall(0x4300, "DIR").CX, kDirectory);
  pc::RegisterRecord regs;
  regs.CX = kHidden | kReadOnly;
  ASSERT_FALSE(NameCall(0x4301, "F.TXT", regs).Carry());
  // Setting attributes replaces the whole set, so the archive bit seen above is gone.
  EXPECT_EQ(NameCall(0x4300, "F.TXT").CX, kHidden | kReadOnly);
  regs.CX = kDirectory;
  EXPECT_EQ(NameCall(0x4301, "F.TXT", regs).AX, kAccessDenied);
  EXPECT_EQ(NameCall(0x4300, "NONE\\F.TXT").AX, kPathNotFound);
  EXPECT_EQ(NameCall(0x4300, "G.TXT").AX, kFileNotFound);
}

TEST_F(DosTest, AWrittenFileTakesTheDosClocksTimeUnlessOneWasSet) {
  machine.Clock().SetFixed({1994, 3, 7, 9, 5, 4});
  // A packed date holds the year since 1980 from bit 9, the month from bit 5 and the day below:
  // 14, 3 and 7 give 7271. The time counts seconds in twos, so second 4 is stored as 2.
  const std::uint16_t date = ((1994 - 1980) << 9) | (3 << 5) | 7;
  const std::uint16_t time = (9 << 11) | (5 << 5) | 2;
  int h = Create("STAMP.TXT");
  WriteBytes(h, "x");
  Close(h);
  h = Open("STAMP.TXT", 0);
  pc::RegisterRecord regs;
  regs.BX = static_cast<std::uint16_t>(h);
  regs = Call(0x5700, regs);
  EXPECT_EQ(regs.DX, date);
  EXPECT_EQ(regs.CX, time);

  h = Open("STAMP.TXT", 2);
  WriteBytes(h, "y");
  regs = {};
  regs.BX = static_cast<std::uint16_t>(h);
  regs.CX = 0;
  regs.DX = (20 << 9) | (1 << 5) | 2;  // 2 January 2000
  ASSERT_FALSE(Call(0x5701, regs).Carry());
  Close(h);
  // The write of "y" alone would stamp the file with the 1994 clock on closing; the date set
  // through the handle afterwards has to win.
  EXPECT_EQ(HostFileStamp(root / "STAMP.TXT").date, regs.DX);
}

TEST_F(DosTest, DeleteRemovesFilesOnly) {
  HostFile("D.TXT", "");
  std::filesystem::create_directory(root / "DIR");
  EXPECT_FALSE(NameCall(0x4100, "d.txt").Carry());
  EXPECT_FALSE(std::filesystem::exists(root / "D.TXT"));
  EXPECT_EQ(NameCall(0x4100, "D.TXT").AX, kFileNotFound);
  EXPECT_EQ(NameCall(0x4100, "DIR").AX, kAccessDenied);
  EXPECT_EQ(NameCall(0x4100, "*.TXT").AX, kFileNotFound);
}

}  // namespace
}  // namespace dos
