/*
 * Checks FileExists and FileFound on an emulated DOS PC whose drive C: is a temporary host folder.
 * The fixture creates its files on the host side, then hides one of them through interrupt 21h,
 * which needs a current program for its transfer segment. The tests then ask both functions about
 * the same names, and the last one interleaves FileFound with a raw DOS search that shares the
 * transfer segment.
 */
#include "common/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/library_pc.h"

namespace common {
namespace {

using support::LibraryPc;

class Files : public ::testing::Test {
 protected:
  Files() : scope_(pc_.machine.NewProgram("TEST", "")) {
    Touch("A.TXT");
    std::filesystem::create_directories(pc_.folder.Path() / "DOC");
    Touch("DOC/B.PCX");
    Touch("SECRET.TXT");
    SetAttributes("C:\\SECRET.TXT", 0x02);
  }

  void Touch(const std::string& name) { std::ofstream(pc_.folder.Path() / name) << "x"; }

  // DOS function 43h with AL=1 sets attributes: DS:DX points to the zero-terminated name and CX
  // holds the bits, here 02h for hidden. It writes the name into the current program's segment, so
  // scope_ must already exist.
  static void SetAttributes(std::string_view name, std::uint16_t attributes) {
    const std::uint16_t segment = pc::CurrentProgram().transferSegment;
    pc::Machine::Current().Memory().WriteZ(segment, 0x400, name);
    pc::RegisterRecord r;
    r.AX = 0x4301;
    r.CX = attributes;
    r.DS = segment;
    r.DX = 0x400;
    pc::Intr(0x21, r);
    ASSERT_FALSE(r.Carry());
  }

  // Declared before scope_, since members are built in declaration order and scope_ takes its
  // program from pc_.machine.
  LibraryPc pc_;
  pc::ProgramScope scope_;
};

TEST_F(Files, ExistsAndFoundAnswerAsDosDoes) {
  struct Case {
    const char* name;
    bool exists, found;
  } cases[] = {
      {"C:\\A.TXT", true, true},
      {"c:\\a.txt", true, true},
      {"A.TXT", true, true},  // the current directory of the current drive
      {"C:\\DOC\\B.PCX", true, true},
      {"C:\\DOC\\..\\A.TXT", true, true},
      {"C:\\NOPE.TXT", false, false},
      {"C:\\NODIR\\A.TXT", true, false},  // path not found still counts as present
      {"C:\\DOC", true, false},           // a directory is not a file
      {"C:\\SECRET.TXT", true, false},    // hidden files do not match attribute 20h
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
    EXPECT_EQ(FileFound(c.name), c.found) << c.name;
  }
}

TEST_F(Files, FoundTakesWildcards) {
  EXPECT_TRUE(FileFound("C:\\*.TXT"));
  EXPECT_TRUE(FileFound("C:\\DOC\\?.PCX"));
  EXPECT_FALSE(FileFound("C:\\*.XYZ"));
}

TEST_F(Files, ExistsCutsTheNameAt79) {
  std::string name = "C:\\";
  // Each round trip through DOC adds 7 characters and each ".\" adds 2, so 3 + 63 + 8 + 5 = 79
  // without changing which file is meant.
  for (int i = 0; i < 9; ++i) name += "DOC\\..\\";
  for (int i = 0; i < 4; ++i) name += ".\\";
  name += "A.TXT";
  ASSERT_EQ(name.size(), 79u);
  EXPECT_TRUE(FileExists(name));
  EXPECT_TRUE(FileExists(name + "X"));  // what lies past 79 characters is not looked at
  // Swapping the 79th character gives A.TXX, so that last position still counts.
  EXPECT_FALSE(FileExists(name.substr(0, 78) + "X"));
}

// A search the caller has under way in its own DTA goes on undisturbed.
TEST_F(Files, FoundLeavesTheCallersSearchAlone) {
  Touch("C.TXT");
  const std::uint16_t segment = pc::CurrentProgram().transferSegment;
  pc::ConventionalMemory& memory = pc::Machine::Current().Memory();
  auto call = [](std::uint16_t ax, std::uint16_t ds = 0, std::uint16_t dx = 0, std::uint16_t cx = 0) {
    pc::RegisterRecord r;
    r.AX = ax;
    r.DS = ds;
    r.DX = dx;
    r.CX = cx;
    pc::Intr(0x21, r);
    return r;
  };
  // Function 1Ah moves the DTA to offset 800h, clear of the search name at 400h.
  call(0x1A00, segment, 0x800);
  memory.WriteZ(segment, 0x400, "C:\\*.TXT");
  std::vector<std::string> names;
  pc::RegisterRecord r = call(0x4E00, segment, 0x400, 0);
  ASSERT_FALSE(r.Carry());
  // DOS puts the found name at offset 30 of the DTA, at most 13 bytes with its closing zero.
  names.push_back(memory.ReadZ(segment, 0x800 + 30, 13));

  EXPECT_TRUE(FileFound("C:\\DOC\\B.PCX"));
  EXPECT_FALSE(FileFound("C:\\NOPE.TXT"));

  r = call(0x2F00);
  EXPECT_EQ(pc::MakeFar(r.ES, r.BX), pc::MakeFar(segment, 0x800));
  r = call(0x4F00);
  ASSERT_FALSE(r.Carry());
  names.push_back(memory.ReadZ(segment, 0x800 + 30, 13));
  // With attribute 0 the hidden SECRET.TXT does not match, so the search is exhausted after A.TXT
  // and C.TXT.
  EXPECT_TRUE(call(0x4F00).Carry());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "C.TXT"}));
}

}  // namespace
}  // namespace common
