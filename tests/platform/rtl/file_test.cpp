/*
 * Writes, reads and reshapes files through File and TypedFile, and compares the outcome with the
 * host files beneath drive C:. Positions, sizes and counts are in records, whose size comes from
 * the type, the constructor or Reset. A failing call leaves its error for IOResult, and a pending
 * error holds back later file operations, so tests that go on after a failure read it first.
 */
#include "platform/rtl/file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/pc/counted_string.h"
#include "platform/pc/le.h"
#include "tests/support/dos_test.h"

namespace rtl {
namespace {

using support::RtlTest;

struct Sample {
  pc::CountedString<30> name;
  pc::LeU16 number;
  pc::LeI32 total;
  std::uint8_t flags[7];
};
// The counted string takes 31 bytes, and 2, 4 and 7 more make 44. With no padding, records can be
// compared as raw bytes.
static_assert(sizeof(Sample) == 44);

// Each field depends on the seed, so a record read from the wrong place shows up: seed 1 gives FAX
// B, 0xFE01, -2 and flags from 0x10 to 0x16.
Sample MakeSample(std::uint8_t seed) {
  Sample s{};
  s.name = "FAX " + std::string(1, static_cast<char>('A' + seed));
  s.number = static_cast<std::uint16_t>(0xFE00 + seed);
  s.total = -1 - seed;
  for (std::uint8_t i = 0; i < 7; ++i) s.flags[i] = static_cast<std::uint8_t>(seed * 16 + i);
  return s;
}

TEST_F(RtlTest, RecordsWrittenAreReadBackByteForByte) {
  {
    TypedFile<Sample> out("c:\\samples.dat");
    out.Rewrite();
    for (std::uint8_t i = 0; i < 3; ++i) out.Write(MakeSample(i));
    out.Close();
  }
  ASSERT_EQ(IOResult(), 0);
  const std::string bytes = support::ReadFile(root / "SAMPLES.DAT");
  ASSERT_EQ(bytes.size(), 3 * sizeof(Sample));
  const Sample second = MakeSample(1);
  // The second record fills bytes 44 to 87 of the file.
  EXPECT_EQ(bytes.substr(sizeof(Sample), sizeof(Sample)),
            std::string(reinterpret_cast<const char*>(&second), sizeof second));

  TypedFile<Sample> in("samples.dat");
  in.Reset();
  EXPECT_EQ(in.FileSize(), 3);
  in.Seek(2);
  Sample back{};
  in.Read(back);
  const Sample third = MakeSample(2);
  EXPECT_EQ(std::memcmp(&back, &third, sizeof back), 0);
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(RtlTest, ReadingPastTheEndIsAnIoError) {
  HostFile("SHORT.DAT", std::string(50, 'x'));  // one whole record and a part
  TypedFile<Sample> in("SHORT.DAT");
  in.Reset();
  // 50 bytes hold one record of 44; the 6 left over are not counted, and the read that meets them
  // fails.
  EXPECT_EQ(in.FileSize(), 1);
  Sample s{};
  in.Read(s);
  EXPECT_EQ(IOResult(), 0);
  in.Read(s);
  EXPECT_EQ(IOResult(), kDiskReadError);
}

TEST_F(RtlTest, TheIoResultIsClearedByReadingIt) {
  File f("NONE.DAT", 264);
  f.Reset();
  EXPECT_EQ(IOResult(), dos::kFileNotFound);
  EXPECT_EQ(IOResult(), 0);
  // This Rewrite runs only because the error of the Reset has been read.
  File g("NODIR\\X.DAT", 264);
  g.Rewrite();
  EXPECT_EQ(IOResult(), dos::kPathNotFound);
}

TEST_F(RtlTest, APendingErrorStopsFileOperationsUntilItIsRead) {
  File missing("NONE.DAT", 1);
  missing.Reset();
  File f("NEW.DAT", 1);
  f.Rewrite();  // skipped: the error of the Reset is still pending
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(root / "NEW.DAT"));
  EXPECT_EQ(IOResult(), dos::kFileNotFound);  // the first error, not a later one
  f.Rewrite();
  EXPECT_TRUE(f.IsOpen());
}

TEST_F(RtlTest, UntypedFilesCountInTheirRecordSize) {
  HostFile("BLOCKS.BIN", std::string(1000, 'b'));
  File f("BLOCKS.BIN");
  f.Reset(128);
  // 1000 bytes are 7 records of 128 and 104 bytes over.
  EXPECT_EQ(f.FileSize(), 7);
  std::array<char, 1024> buffer{};
  std::size_t done = 0;
  f.BlockRead(buffer.data(), 8, done);
  EXPECT_EQ(done, 7u);  // whole records only; no error for a short read
  EXPECT_EQ(IOResult(), 0);
  // Record 1 starts at byte 128, which is where Truncate cuts the file.
  f.Seek(1);
  EXPECT_EQ(f.FilePos(), 1);
  f.Truncate();
  f.Close();
  EXPECT_EQ(std::filesystem::file_size(root / "BLOCKS.BIN"), 128u);
}

TEST_F(RtlTest, BlocksLargerThanTheTransferBufferGoWhole) {
  // More than twice 65535, the largest count a single DOS read or write call can take.
  std::string big(150000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  File out("BIG.BIN", 1);
  out.Rewrite();
  out.Write(big.data(), big.size());
  out.Close();
  ASSERT_EQ(IOResult(), 0);
  EXPECT_EQ(support::ReadFile(root / "BIG.BIN"), big);
  std::string back(big.size(), '\0');
  File in("BIG.BIN", 1);
  in.Reset();
  in.Read(back.data(), back.size());
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(back, big);
}

TEST_F(RtlTest, ResetHonoursFileModeOnAReadOnlyFile) {
  HostFile("RO.DAT", "x");
  SetFAttr("RO.DAT", dos::kReadOnly);
  File f("RO.DAT", 1);
  f.Reset();
  EXPECT_EQ(IOResult(), dos::kAccessDenied);
  // Mode 0 opens for reading only, which the read-only attribute allows.
  SetFileMode(0);
  f.Reset();
  EXPECT_EQ(IOResult(), 0);
  char c = 0;
  f.Read(&c, 1);
  EXPECT_EQ(c, 'x');
}

TEST_F(RtlTest, AFileClosesWhenItGoesOutOfScope) {
  HostFile("F.DAT", "");
  for (int i = 0; i < 40; ++i) {
    File f("F.DAT", 1);
    f.Reset();
    ASSERT_EQ(IOResult(), 0) << i;  // 20 handles would run out without the close
  }
}

TEST_F(RtlTest, ClosingAClosedFileIsAnError) {
  File f("F.DAT", 1);
  // The file was never opened and need not exist: the error comes from the state of f, not from
  // the disk.
  f.Close();
  EXPECT_EQ(IOResult(), kFileNotOpen);
}

TEST_F(RtlTest, EraseAndRenameByFile) {
  HostFile("OLD.DAT", "x");
  File f("OLD.DAT", 1);
  f.Rename("NEW.DAT");
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(f.Name(), "NEW.DAT");
  EXPECT_TRUE(std::filesystem::exists(root / "NEW.DAT"));
  // Rename also changed the name f holds, so this erases NEW.DAT.
  f.Erase();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_FALSE(std::filesystem::exists(root / "NEW.DAT"));
  f.Erase();
  EXPECT_EQ(IOResult(), dos::kFileNotFound);
}

}  // namespace
}  // namespace rtl
