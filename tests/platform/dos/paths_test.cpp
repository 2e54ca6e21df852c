/*
 * Checks how DOS path names are parsed against a program's current directory and then matched to
 * entries of the host folder that stands for drive C:. Parsing is checked on text alone, while
 * lookups go through ResolvePath, FindEntries and the Open and Create calls, which must agree on
 * what exists. The lookup tests first build a tree under root, from plain files and links, and
 * then ask for it by DOS name. Open and Create give a negated error code on failure, so their
 * results are compared with values such as -kFileNotFound.
 */
#include "platform/dos/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "tests/support/dos_test.h"

namespace dos {
namespace {

using support::DosTest;

TEST_F(DosTest, ParsingPutsTheCurrentDirectoryInFrontAndStopsDotDotAtTheRoot) {
  // Index 2 is drive C, counting A as 0, and the text has no drive letter or leading backslash.
  // Nothing is set for D, so "d:y" lands in that drive's root.
  program->currentDirectory[2] = "FAX\\DOC";
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a.txt", "C:\\FAX\\DOC\\A.TXT"},        {"..\\group\\x.fax", "C:\\FAX\\GROUP\\X.FAX"},
      {"\\..\\..\\x", "C:\\X"},                {"..\\..\\..\\..\\x", "C:\\X"},
      {"c:/fax/./doc/", "C:\\FAX\\DOC"},       {"d:y", "D:\\Y"},
      {"longfilename.text", "C:\\FAX\\DOC\\LONGFILE.TEX"}, {"C:\\", "C:\\"},
  };
  // From C:\FAX\DOC, "..\group\x.fax" drops DOC and appends the rest, giving C:\FAX\GROUP\X.FAX.
  // Names are cut to eight and three characters, so "longfilename.text" ends as LONGFILE.TEX
  // instead of failing.
  for (const auto& c : cases) {
    const ParsedPath parsed = ParseDosPath(program, c.in);
    EXPECT_EQ(parsed.error, kNoError) << c.in;
    EXPECT_EQ(parsed.path.Text(), c.out) << c.in;
  }
  EXPECT_EQ(ParseDosPath(program, "1:\\x").error, kInvalidDrive);
  // A bad character or a wildcard in a folder part is a path error; a wildcard passes only in the
  // last part, where a search needs it.
  EXPECT_EQ(ParseDosPath(program, "a+b\\x").error, kPathNotFound);
  EXPECT_EQ(ParseDosPath(program, "*\\x").error, kPathNotFound);
  EXPECT_EQ(ParseDosPath(program, "\\fax\\*.txt").error, kNoError);
}

TEST_F(DosTest, LookupIgnoresCaseAndNewNamesAreUpperCase) {
  HostFile("Fax/readme.Txt", "hello");
  const HostEntry found = ResolvePath(drives, program, "C:\\FAX\\README.TXT");
  ASSERT_TRUE(found.Exists());
  EXPECT_EQ(found.host, root / "Fax" / "readme.Txt");

  // The folder that exists keeps its host spelling "Fax"; only the new last part is put in upper
  // case.
  const HostEntry fresh = ResolvePath(drives, program, "c:\\fax\\new.txt");
  EXPECT_TRUE(fresh.Creatable());
  EXPECT_EQ(fresh.host, root / "Fax" / "NEW.TXT");
}

// When only the last part is missing the error is file not found; when a part before it is missing
// or is no folder, it is path not found.
TEST_F(DosTest, MissingFileAndMissingFolderAreDifferentErrors) {
  HostFile("FAX/A.TXT", "");
  EXPECT_EQ(ResolvePath(drives, program, "\\FAX\\B.TXT").error, kFileNotFound);
  EXPECT_EQ(ResolvePath(drives, program, "\\NONE\\B.TXT").error, kPathNotFound);
  EXPECT_EQ(ResolvePath(drives, program, "\\FAX\\A.TXT\\B.TXT").error, kPathNotFound);  // a file is no folder
  EXPECT_EQ(ResolvePath(drives, program, "Q:\\B.TXT").error, kInvalidDrive);
  EXPECT_EQ(Open("\\FAX\\B.TXT"), -kFileNotFound);
  EXPECT_EQ(Open("\\NONE\\B.TXT"), -kPathNotFound);
  EXPECT_EQ(Create("\\NONE\\B.TXT"), -kPathNotFound);
  EXPECT_EQ(Open("Q:\\B.TXT"), -kInvalidDrive);
}

TEST_F(DosTest, HostNamesThatAreNot83AreInvisible) {
  HostFile("longfilename.txt", "x");
  HostFile(".profile", "x");
  EXPECT_EQ(ResolvePath(drives, program, "LONGFILENAME.TXT").error, kFileNotFound);
  EXPECT_EQ(Open(".PROFILE"), -kPathNotFound);
  std::vector<DirEntry> found;
  // The two files are all this test puts in the root, so a search for everything must come back
  // empty-handed.
  EXPECT_EQ(FindEntries(drives, program, "C:\\*.*", kAnyFile, found), kNoMoreFiles);
}

TEST_F(DosTest, NothingOutsideTheDriveFolderCanBeReached) {
  std::ofstream(folder.Path() / "SECRET.TXT") << "secret";
  std::filesystem::create_symlink(folder.Path() / "SECRET.TXT", root / "LINK.TXT");
  std::filesystem::create_directory_symlink(folder.Path(), root / "UP");
  HostFile("INSIDE.TXT", "ok");
  // A link is judged by where it leads: this one stays inside the drive folder and opens, while
  // the two above lead out and are hidden.
  std::filesystem::create_symlink(root / "INSIDE.TXT", root / "ALIAS.TXT");

  EXPECT_EQ(Open("..\\SECRET.TXT"), -kFileNotFound);  // ".." at the root stays at the root
  EXPECT_EQ(Open("C:\\..\\..\\SECRET.TXT"), -kFileNotFound);
  EXPECT_EQ(Open("LINK.TXT"), -kFileNotFound);
  EXPECT_EQ(Open("UP\\SECRET.TXT"), -kPathNotFound);
  EXPECT_EQ(Create("LINK.TXT"), -kAccessDenied);  // the host name is taken, DOS cannot see it
  // Unchanged contents show that the refused Create did not truncate the target through the link.
  EXPECT_EQ(support::ReadFile(folder.Path() / "SECRET.TXT"), "secret");
  const int alias = Open("ALIAS.TXT");
  ASSERT_GE(alias, 0);
  EXPECT_EQ(ReadBytes(alias, 10), "ok");
}

TEST_F(DosTest, TwoHostNamesDifferingInCaseShowAsOneEntry) {
  // Both files can exist only on a host file system that tells case apart; the upper-case spelling
  // is the one DOS gets.
  HostFile("note.txt", "lower");
  HostFile("NOTE.TXT", "upper");
  std::vector<DirEntry> found;
  ASSERT_EQ(FindEntries(drives, program, "*.*", 0, found), kNoError);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].host.filename(), "NOTE.TXT");
  EXPECT_EQ(ReadBytes(Open("Note.Txt"), 10), "upper");
}

// One name is looked up without listing its folder when it is there as DOS
// spells it; whatever the folder holds, the lookup and a search for the
// name find the entry the folder's listing shows under it, or nothing.
TEST_F(DosTest, ANameLookedUpAloneFindsWhatTheListingShows) {
  std::ofstream(folder.Path() / "OUT.TXT") << "outside";
  HostFile("UPPER.TXT", "");
  HostFile("lower.txt", "");
  HostFile("both.txt", "lower");
  HostFile("BOTH.TXT", "upper");
  HostFile("Mixed.Txt", "");
  HostFile("mixed.txt", "");
  std::filesystem::create_directory(root / "folder");
  HostFile("inside.txt", "in");
  std::filesystem::create_symlink(root / "inside.txt", root / "ALIAS.TXT");
  // An upper-case name DOS cannot see leaves the lower-case one to show.
  std::filesystem::create_symlink(folder.Path() / "OUT.TXT", root / "LEAK.TXT");
  HostFile("leak.txt", "mine");
  // A pipe is neither file nor folder, so the exact upper-case name exists on the host and still
  // must not hide pipe.txt.
  ASSERT_EQ(mkfifo((root / "PIPE.TXT").c_str(), 0600), 0);
  HostFile("pipe.txt", "");
  HostFile("longfilename.txt", "");

  std::vector<DirEntry> listed;
  ASSERT_EQ(FindEntries(drives, program, "C:\\*.*", kAnyFile, listed), kNoError);
  // The last three are expected to be absent: LONGFILE.TXT is only the shortened form of a longer
  // host name, and OUT.TXT lies outside the root.
  const char* names[] = {"UPPER.TXT", "LOWER.TXT", "BOTH.TXT", "MIXED.TXT", "FOLDER", "ALIAS.TXT",
                         "LEAK.TXT",  "PIPE.TXT",  "INSIDE.TXT", "LONGFILE.TXT", "NONE.TXT", "OUT.TXT"};
  for (const char* name : names) {
    const auto shown = std::find_if(listed.begin(), listed.end(), [&](const DirEntry& e) { return e.name == name; });
    const HostEntry resolved = ResolvePath(drives, program, std::string("C:\\") + name);
    std::vector<DirEntry> searched;
    const ErrorCode search = FindEntries(drives, program, std::string("C:\\") + name, kAnyFile, searched);
    if (shown == listed.end()) {
      EXPECT_FALSE(resolved.Exists()) << name;
      // A search for one exact name that is not there ends with kNoMoreFiles, as an empty wildcard
      // search does, not with kFileNotFound.
      EXPECT_EQ(search, kNoMoreFiles) << name;
      continue;
    }
    EXPECT_EQ(resolved.host, shown->host) << name;
    ASSERT_EQ(search, kNoError) << name;
    ASSERT_EQ(searched.size(), 1u) << name;
    EXPECT_EQ(searched[0].host, shown->host) << name;
    EXPECT_EQ(searched[0].attributes, shown->attributes) << name;
    EXPECT_EQ(searched[0].size, shown->size) << name;
  }
  // The loop only proves that lookup and listing agree; these lines pin down which host file both
  // must choose.
  const auto hostOf = [&](const char* name) { return ResolvePath(drives, program, name).host.filename(); };
  EXPECT_EQ(hostOf("BOTH.TXT"), "BOTH.TXT");
  EXPECT_EQ(hostOf("MIXED.TXT"), "Mixed.Txt");  // neither upper case: the first in byte order
  EXPECT_EQ(hostOf("LEAK.TXT"), "leak.txt");
  EXPECT_EQ(hostOf("PIPE.TXT"), "pipe.txt");
}

}  // namespace
}  // namespace dos
