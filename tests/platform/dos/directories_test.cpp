/*
 * Runs the folder and drive calls of INT 21h against a drive that is a host folder: 39h makes, 3Bh
 * changes to and 3Ah removes a folder, 47h reads the current one, and 0Eh and 19h set and get the
 * drive. Results are checked through later DOS calls or directly on the host. The steps of a test
 * build on one another, because the current folder and drive carry over.
 */
#include <gtest/gtest.h>

#include "tests/support/dos_test.h"

namespace dos {
namespace {

using support::DosTest;


class DirectoryTest : public DosTest {
 protected:
  std::uint16_t Dir(std::uint16_t ax, const std::string& name) {
    const auto r = NameCall(ax, name);
    return r.Carry() ? r.AX : 0;
  }
  // 47h numbers drives from 1, with 0 for the current one, so C: is 3 here but 2 in 0Eh and 19h.
  std::string Cwd(std::uint8_t drive = 0, std::uint16_t* error = nullptr) {
    pc::RegisterRecord regs;
    regs.SetDL(drive);
    regs.DS = program->transferSegment;
    regs.SI = 0x400;
    regs = Call(0x4700, regs);
    if (error) *error = regs.Carry() ? regs.AX : 0;
    return machine.Memory().ReadZ(program->transferSegment, 0x400, 64);
  }
};

TEST_F(DirectoryTest, MakeChangeAndRemoveFolders) {
  EXPECT_EQ(Dir(0x3900, "fax"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root / "FAX"));
  EXPECT_EQ(Dir(0x3900, "FAX"), kAccessDenied);  // exists
  EXPECT_EQ(Dir(0x3900, "NONE\\DOC"), kPathNotFound);
  EXPECT_EQ(Dir(0x3B00, "FAX"), 0);
  EXPECT_EQ(Dir(0x3900, "DOC"), 0);  // relative to the new current folder
  EXPECT_EQ(Dir(0x3B00, "doc"), 0);
  EXPECT_EQ(Cwd(), "FAX\\DOC");
  // DOC is empty at this point, so being the current folder is the sole reason for the refusal.
  EXPECT_EQ(Dir(0x3A00, "\\FAX\\DOC"), kCurrentDirectory);
  EXPECT_EQ(Dir(0x3B00, ".."), 0);
  EXPECT_EQ(Cwd(), "FAX");
  HostFile("FAX/DOC/A.TXT", "");
  EXPECT_EQ(Dir(0x3A00, "DOC"), kAccessDenied);  // not empty
  std::filesystem::remove(root / "FAX" / "DOC" / "A.TXT");
  EXPECT_EQ(Dir(0x3A00, "DOC"), 0);
  EXPECT_FALSE(std::filesystem::exists(root / "FAX" / "DOC"));
  EXPECT_EQ(Dir(0x3B00, "NONE"), kPathNotFound);
  EXPECT_EQ(Dir(0x3A00, "\\"), kAccessDenied);
}

TEST_F(DirectoryTest, AFolderWithEntriesDosCannotSeeIsNotEmpty) {
  HostFile("DIR/long name.txt", "kept");
  EXPECT_EQ(Dir(0x3A00, "DIR"), kAccessDenied);
  EXPECT_EQ(support::ReadFile(root / "DIR" / "long name.txt"), "kept");
}

TEST_F(DirectoryTest, DrivesAndTheirCurrentFolders) {
  std::filesystem::create_directory(folder.Path() / "d");
  drives.Map('D', folder.Path() / "d");
  EXPECT_EQ(Call(0x1900).AL(), 2);
  pc::RegisterRecord regs;
  regs.SetDL(3);
  EXPECT_EQ(Call(0x0E00, regs).AL(), 4);  // drives A: to D:
  EXPECT_EQ(Call(0x1900).AL(), 3);
  regs.SetDL(7);  // H: is not mapped: nothing changes
  Call(0x0E00, regs);
  EXPECT_EQ(Call(0x1900).AL(), 3);
  EXPECT_EQ(Dir(0x3900, "C:\\X"), 0);
  EXPECT_EQ(Dir(0x3B00, "C:\\X"), 0);  // changes C:'s folder, not the current drive
  EXPECT_EQ(Call(0x1900).AL(), 3);
  EXPECT_EQ(Cwd(3), "X");
  // D: keeps a current folder of its own, still the root, which is given as an empty string.
  EXPECT_EQ(Cwd(0), "");
  std::uint16_t error = 0;
  Cwd(8, &error);
  EXPECT_EQ(error, kInvalidDrive);
}

}  // namespace
}  // namespace dos
