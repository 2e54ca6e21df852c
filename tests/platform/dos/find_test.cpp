/*
 * Covers find first (4Eh) and find next (4Fh), which leave each found entry in the DTA, a block of
 * the program's own memory. The fixture fills one folder with entries that differ in attributes
 * and name form, then points the DTA at a fixed offset. The state of a search lives in that block
 * too, so find next depends on what the DTA holds when it is called.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/support/dos_test.h"

namespace dos {
namespace {

class FindTest : public support::DosTest {
 protected:
  // The files are made on the host first, since attributes can be set through DOS only on entries
  // that exist. The name toolongname.txt has eleven letters before the dot and must stay out of
  // every result.
  FindTest() {
    HostFile("FAX/A.TXT", "12345");
    HostFile("FAX/b.pcx", "");
    HostFile("FAX/HIDDEN.TXT", "");
    HostFile("FAX/SYSTEM.SYS", "");
    HostFile("FAX/toolongname.txt", "");
    std::filesystem::create_directory(root / "FAX" / "DOC");
    SetAttributes("FAX\\HIDDEN.TXT", kHidden);
    SetAttributes("FAX\\SYSTEM.SYS", kSystem);
    // A read-only file is included to show that this bit does not hide an entry from a plain
    // search.
    SetAttributes("FAX\\A.TXT", kReadOnly | kArchive);
    // The DTA where a program would keep it.
    pc::RegisterRecord regs;
    regs.DS = program->transferSegment;
    regs.DX = kDta;
    Call(0x1A00, regs);
  }
  void SetAttributes(const std::string& name, std::uint16_t attributes) {
    pc::RegisterRecord regs;
    regs.CX = attributes;
    ASSERT_FALSE(NameCall(0x4301, name, regs).Carry());
  }
  FindData Dta() {
    // The bytes are copied straight over the struct, so FindData must match the DOS layout byte
    // for byte, without padding.
    FindData data{};
    machine.Memory().Read(program->transferSegment, kDta, {reinterpret_cast<std::uint8_t*>(&data), sizeof data});
    return data;
  }
  // The names find first/next give, in order, and the error that ended them.
  std::vector<std::string> FindAll(const std::string& pattern, std::uint16_t attributes, std::uint16_t* end = nullptr) {
    std::vector<std::string> names;
    pc::RegisterRecord regs;
    regs.CX = attributes;
    regs = NameCall(0x4E00, pattern, regs);
    while (!regs.Carry()) {
      names.push_back(Dta().name);
      // 4Fh takes no name or attributes; it goes on from the DTA, which must stay untouched
      // between the calls. The AX of the call that fails is the reason the search ended.
      regs = Call(0x4F00);
    }
    if (end) *end = regs.AX;
    return names;
  }
  static constexpr std::uint16_t kDta = 0x800;
};

using Names = std::vector<std::string>;

TEST_F(FindTest, AttributesSelectEntriesAsDosDoes) {
  struct Case {
    std::uint16_t attributes;
    Names names;
  } cases[] = {
      {0, {"A.TXT", "B.PCX"}},  // normal and read-only files always match
      {kArchive, {"A.TXT", "B.PCX"}},
      {kDirectory, {".", "..", "A.TXT", "B.PCX", "DOC"}},
      {kHidden, {"A.TXT", "B.PCX", "HIDDEN.TXT"}},
      {kSystem, {"A.TXT", "B.PCX", "SYSTEM.SYS"}},
      {kAnyFile, {".", "..", "A.TXT", "B.PCX", "DOC", "HIDDEN.TXT", "SYSTEM.SYS"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAll("C:\\FAX\\*.*", c.attributes), c.names) << c.attributes;
}

TEST_F(FindTest, PatternsAndTheEndOfASearch) {
  std::uint16_t end = 0;
  // HIDDEN.TXT fits the pattern too, but attribute 0 leaves it out.
  EXPECT_EQ(FindAll("\\fax\\*.txt", 0, &end), Names{"A.TXT"});
  EXPECT_EQ(end, kNoMoreFiles);
  EXPECT_EQ(FindAll("\\FAX\\?.*", 0), (Names{"A.TXT", "B.PCX"}));
  EXPECT_EQ(FindAll("\\FAX\\B.PCX", 0), Names{"B.PCX"});
  EXPECT_TRUE(FindAll("\\FAX\\*.DOC", kAnyFile, &end).empty());
  EXPECT_EQ(end, kNoMoreFiles);
  EXPECT_TRUE(FindAll("\\NONE\\*.*", kAnyFile, &end).empty());
  EXPECT_EQ(end, kPathNotFound);
  EXPECT_TRUE(FindAll("Q:\\*.*", kAnyFile, &end).empty());
  EXPECT_EQ(end, kInvalidDrive);
  EXPECT_EQ(FindAll("C:\\*.*", kDirectory), Names{"FAX"});  // the root has no "." or ".."
}

TEST_F(FindTest, TheDtaHoldsTheEntryInDosLayout) {
  machine.Clock().SetFixed({1994, 3, 7, 9, 5, 4});
  const int h = Create("FAX\\NEW.TXT");
  WriteBytes(h, "abc");
  Close(h);
  ASSERT_EQ(FindAll("FAX\\NEW.TXT", 0), Names{"NEW.TXT"});
  // The block is 43 bytes long: 21 of search state, then the attribute at 21, time at 22, date at
  // 24, size at 26 and a 13-byte name at 30. Numbers are stored low byte first.
  std::uint8_t raw[43];
  machine.Memory().Read(program->transferSegment, kDta, raw);
  EXPECT_EQ(raw[21], kArchive);
  EXPECT_EQ(raw[22] | raw[23] << 8, (9 << 11) | (5 << 5) | 2);
  EXPECT_EQ(raw[24] | raw[25] << 8, (14 << 9) | (3 << 5) | 7);
  EXPECT_EQ(raw[26] | raw[27] << 8 | raw[28] << 16 | raw[29] << 24, 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(raw + 30), "NEW.TXT");
}

TEST_F(FindTest, TwoSearchesGoOnIndependently) {
  pc::RegisterRecord regs;
  regs.CX = 0;
  NameCall(0x4E00, "FAX\\*.*", regs);
  // This copy, taken after the first search found A.TXT, is all that is needed to resume it.
  const FindData first = Dta();
  NameCall(0x4E00, "FAX\\*.PCX", regs);
  EXPECT_STREQ(Dta().name, "B.PCX");
  EXPECT_TRUE(Call(0x4F00).Carry());
  // The second search has just run out, so a find next that succeeds now must be working from the
  // restored block.
  machine.Memory().Write(program->transferSegment, kDta, {reinterpret_cast<const std::uint8_t*>(&first), sizeof first});
  ASSERT_FALSE(Call(0x4F00).Carry());
  EXPECT_STREQ(Dta().name, "B.PCX");  // the first search's second entry
}

// No find first has run in this test, so the DTA holds no search to go on with.
TEST_F(FindTest, FindNextOnAnEmptyDtaFindsNothing) {
  const auto regs = Call(0x4F00);
  EXPECT_TRUE(regs.Carry());
  EXPECT_EQ(regs.AX, kNoMoreFiles);
}

}  // namespace
}  // namespace dos
