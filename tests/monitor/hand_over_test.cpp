/*
 * Hands documents to the resident monitor and checks the control file it writes and the path it
 * submits to a recording CAS driver. A hand-over reads the page list from the FAX folder, finds a
 * file for each page in the page directory, builds number and name from the destination text,
 * writes the control file and then submits it. A document that fails on the way must leave neither
 * a control file nor a submission. Settings are read at installation and again by INITFAX, so
 * tests that change them call that entry before the next hand-over.
 */
#include "monitor/submit_document.h"

#include <gtest/gtest.h>

#include "tests/support/record_bytes.h"
#include "tests/support/tivora_pc.h"

namespace monitor {
namespace {

using support::TivoraPc;
using support::PutByte;
using support::PutText;
using support::PutWord;

// The control file is one header followed by one record for each page, with nothing between them;
// ten pages give 383 + 1280 = 1663 bytes.
constexpr std::size_t kHeader = 383;
constexpr std::size_t kRecord = 128;

class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are written before Install, which reads them. Most expected values below come
    // from here: 66 and 2 return in each page record, the two prefixes in the dialled number.
    MonitorSettings s{};
    // This name must not appear in a control file: a destination without a name becomes
    // "Requestor" instead.
    s.destinationName.Assign("IGNORED");
    s.accompanyingFile.Assign("COVER.PCX");
    s.senderName.Assign("ACME SALES");
    s.pageDirectory.Assign("C:\\RIXO\\PAGES\\");
    s.pageLength = 66;
    s.textSize = 2;
    s.stripPrefix.Assign("0529");
    s.dialPrefix.Assign("T0,");
    bench_.WriteSettings(s);
    ASSERT_TRUE(bench_.Install().resident);
    bench_.ws->Environment().Windows().EnterWindowScreen();
  }

  void Page(const std::string& file) { support::WriteFile(bench_.C("RIXO/PAGES/" + file), "page"); }

  // The header as the driver must get it, built field by field.
  static std::string Header(std::uint16_t pages, const std::string& number, const std::string& name) {
    // Starts with zero bytes, so comparing the whole text also proves that unused bytes and the
    // rest of each text field are zero.
    std::string h(kHeader, '\0');
    PutWord(h, 6, 33);
    PutWord(h, 8, pages);
    PutWord(h, 10, 383);
    PutText(h, 12, number);
    PutByte(h, 137, 1);
    PutText(h, 239, name);
    PutText(h, 271, "ACME SALES");
    // The setting holds only COVER.PCX; the drive and root directory are put in front of it.
    PutText(h, 303, "C:\\COVER.PCX");
    return h;
  }
  static std::string Record(std::uint8_t type, const std::string& path) {
    std::string r(kRecord, '\0');
    // 0 marks a .PAG page and 1 a .PCX page.
    PutByte(r, 0, type);
    PutByte(r, 1, 2);
    // The path field runs from 15 to 95. With its closing zero it holds at most 80 characters,
    // which is the limit the path test below exceeds.
    PutText(r, 15, path);
    PutByte(r, 96, 66);
    return r;
  }
  std::string ControlPath() const { return "C:\\RIXO\\FAX\\ECFFTR.REC"; }

  TivoraPc bench_;
};

TEST_F(HandOver, WritesTheControlFileByteForByteAndSubmitsIt) {
  Page("P1.PAG");
  Page("P2.PCX");
  Page("P3.PAG");
  Page("P3.PCX");  // both: the .PAG is sent
  bench_.WriteDocument("REPORT.FAX", 3, {"P1", "P2", "P3"});
  bench_.HandOver("REPORT", "0529123456@Smith");

  // The order of the records is the order of the list. The leading 0529 is stripped before "T0,"
  // is added, so 0529123456 is dialled as T0,123456.
  const std::string expected = Header(3, "T0,123456", "Smith") + Record(0, "C:\\RIXO\\PAGES\\P1.PAG") +
                               Record(1, "C:\\RIXO\\PAGES\\P2.PCX") + Record(0, "C:\\RIXO\\PAGES\\P3.PAG");
  EXPECT_EQ(bench_.ControlFile(), expected);
  EXPECT_EQ(bench_.cas.submitted, std::vector<std::string>{ControlPath()});
}

TEST_F(HandOver, DestinationForms) {
  struct Case {
    const char* destination;
    std::string number, name;
  };
  // The text is split first, then the number loses the strip prefix and gains the dial prefix.
  // "05291@A@B" gives the number 05291, which becomes 1 and then T0,1, and the name A@B.
  const Case cases[] = {
      {"0529123456", "T0,123456", "Requestor"},     // no "@": the default name
      {"@Smith", "T0,", "Smith"},                   // no number: the prefix alone
      {"0201234567@Jones", "T0,0201234567", "Jones"},  // not the prefix: nothing removed
      {"05291@A@B", "T0,1", "A@B"},                 // split at the first "@"
      {"12345@", "T0,12345", "Requestor"},          // an empty name
  };
  // A document with no pages is valid and yields a bare header, which lets the number and name be
  // tested without page files.
  bench_.WriteDocument("EMPTY.FAX", 0, {});
  for (const Case& c : cases) {
    bench_.HandOver("EMPTY", c.destination);
    EXPECT_EQ(bench_.ControlFile(), Header(0, c.number, c.name)) << c.destination;
  }
  EXPECT_EQ(bench_.cas.submitted.size(), std::size(cases));
}

TEST_F(HandOver, NamesAreCutToTheirFieldsANumberFillsItsWhole) {
  bench_.WriteDocument("LONG.FAX", 0, {});
  const std::string number(43, '9');  // with "T0," in front, the 46 characters the field holds
  const std::string name(40, 'N');
  bench_.HandOver("LONG", number + "@" + name);
  const std::string file = bench_.ControlFile();
  ASSERT_EQ(file.size(), kHeader);
  EXPECT_EQ(file.substr(12, 47), "T0," + number + '\0');
  // The name field has 32 bytes, so 31 characters remain and the last byte stays zero. A name may
  // be shortened, but a number may not, since a cut number would call somebody else.
  EXPECT_EQ(file.substr(239, 32), name.substr(0, 31) + '\0');
}

TEST_F(HandOver, NumberOrPagePathTooLongForItsFieldIsRefusedNotCut) {
  // Seven folders below PAGES make the page directory 77 characters long.
  std::string folders;
  for (int i = 0; i < 7; ++i) folders += "ABCDEFGH/";
  // The page really exists in the deep folder. The refusal is therefore due to the length of its
  // path and not to a missing file.
  support::WriteFile(bench_.C("RIXO/PAGES/" + folders + "P1.PAG"), "page");
  Page("P1.PAG");
  bench_.WriteDocument("ONE.FAX", 1, {"P1"});
  struct Case {
    const char* what;
    std::string pageDirectory, destination, message;
  };
  // 14 characters plus seven times 9 are 77; "P1.PAG" makes 83, three more than the field takes.
  // For the number, 44 digits and "T0," are 47, one too many.
  std::string deepDirectory = "C:\\RIXO\\PAGES\\";
  for (int i = 0; i < 7; ++i) deepDirectory += "ABCDEFGH\\";
  const Case cases[] = {
      {"a number one longer than its field", "C:\\RIXO\\PAGES\\", std::string(44, '9'), "Fax number too long..."},
      {"a page path of 83 characters", deepDirectory, "1", "Fax page path too long..."},
  };
  for (const Case& c : cases) {
    MonitorSettings s{};
    s.pageDirectory.Assign(c.pageDirectory);
    s.dialPrefix.Assign("T0,");
    bench_.WriteSettings(s);
    // The monitor is already resident with the settings of SetUp; this makes it read the new ones.
    ASSERT_TRUE(bench_.CallEntry("INITFAX"));
    std::string shown;
    // The box is gone when HandOver returns, so its text has to be caught while the screen is
    // being shown.
    bench_.keys.OnPresent([&](const screen::CellScreen& screen) {
      for (int row = 0; row < screen.Rows(); ++row)
        if (screen.RowText(row).find(c.message) != std::string::npos) shown = c.message;
    });
    // The error box waits for a key. That the key has been used up afterwards shows that the box
    // really waited.
    bench_.keys.PushScript("x");
    bench_.HandOver("ONE", c.destination);
    EXPECT_EQ(shown, c.message) << c.what;
    EXPECT_EQ(bench_.keys.KeysLeft(), 0u) << c.what;
    EXPECT_FALSE(bench_.ControlFileExists()) << c.what;
  }
  EXPECT_TRUE(bench_.cas.submitted.empty());
}

TEST_F(HandOver, DocumentNameGetsFaxOnlyWithoutADot) {
  bench_.WriteDocument("REPORT.FAX", 0, {});
  bench_.WriteDocument("REPORT.DOC", 0, {});
  bench_.WriteDocument("REPORT", 0, {});
  for (const char* name : {"REPORT", "REPORT.DOC"}) {
    bench_.HandOver(name, "1");
    EXPECT_EQ(bench_.ControlFile().size(), kHeader) << name;
  }
  std::filesystem::remove(bench_.Fax("REPORT.FAX"));
  // The control file of the loop above has to go too, or the check for its absence would find the
  // old one.
  std::filesystem::remove(bench_.Fax("ECFFTR.REC"));
  bench_.HandOver("REPORT", "1");  // REPORT itself is not tried
  EXPECT_FALSE(bench_.ControlFileExists());
  EXPECT_EQ(bench_.cas.submitted.size(), 2u);
}

TEST_F(HandOver, MissingPageShowsTheErrorBoxAndSubmitsNothing) {
  Page("P1.PAG");
  // The second name is empty although the list counts three pages. The first page is fine, so this
  // also shows that nothing is written for the pages before the gap.
  bench_.WriteDocument("HOLE.FAX", 3, {"P1", "", "P3"});
  // Starts at -1 so that a box that never appears fails the check below. Task switching must be
  // locked while the box is up and released again, to depth 0, when the hand-over ends.
  int lockedWhileShown = -1;
  bench_.keys.OnPresent([&](const screen::CellScreen& shown) {
    for (int row = 0; row < shown.Rows(); ++row)
      if (shown.RowText(row).find("Fax contains empty pages...") != std::string::npos)
        lockedWhileShown = bench_.ws->Environment().SwitchLockDepth();
  });
  const int bells = bench_.keys.BellCount();
  bench_.keys.PushScript("x");
  bench_.HandOver("HOLE", "1");
  EXPECT_GT(lockedWhileShown, 0);
  EXPECT_GT(bench_.keys.BellCount(), bells);
  EXPECT_EQ(bench_.keys.KeysLeft(), 0u);
  EXPECT_EQ(bench_.ws->Environment().SwitchLockDepth(), 0);
  EXPECT_FALSE(bench_.ControlFileExists());
  EXPECT_TRUE(bench_.cas.submitted.empty());
}

TEST_F(HandOver, PagesWithoutAFileAreRefused) {
  struct Case {
    const char* what;
    std::uint8_t count;
    std::vector<std::string> pages;
  };
  Page("P1.PAG");
  // The count decides how many pages are needed: 11 is refused although all ten names are good.
  // P1.PAG exists, so the names with a folder, drive or wildcard are refused for their form and
  // not because nothing could match.
  const Case cases[] = {
      {"no file of either kind", 1, {"GONE"}},
      {"an empty base name", 2, {"P1", ""}},
      {"more pages than names", 11, {"P1", "P1", "P1", "P1", "P1", "P1", "P1", "P1", "P1", "P1"}},
      {"a base name with a folder", 1, {"..\\P1"}},
      {"a base name with a drive", 1, {"C:P1"}},
      {"a wildcard base name", 1, {"P*"}},
  };
  for (const Case& c : cases) {
    bench_.WriteDocument("BAD.FAX", c.count, c.pages);
    bench_.keys.PushScript("x");
    bench_.HandOver("BAD", "1");
    EXPECT_EQ(bench_.keys.KeysLeft(), 0u) << c.what;  // the box took its key
    EXPECT_FALSE(bench_.ControlFileExists()) << c.what;
  }
  EXPECT_TRUE(bench_.cas.submitted.empty());
}

TEST_F(HandOver, TenPagesAreTheMost) {
  Page("P1.PCX");
  // The same page may be listed repeatedly; each entry gets its own record.
  bench_.WriteDocument("TEN.FAX", 10, std::vector<std::string>(10, "P1"));
  bench_.HandOver("TEN", "1");
  EXPECT_EQ(bench_.ControlFile().size(), kHeader + 10 * kRecord);
}

TEST_F(HandOver, NamesFromOutsideStayInTheFaxDirectory) {
  // A document one level up, on another path, or found by a pattern must
  // not be read: the names are refused without a word.
  support::WriteFile(bench_.C("RIXO/SECRET.FAX"), std::string(91, '\0'));
  // Gives "REP*", "REPOR?" and the path through FAX a real document to find. No key is scripted
  // here because these refusals show no box.
  bench_.WriteDocument("REPORT.FAX", 0, {});
  for (const char* name : {"..\\SECRET.FAX", "SUB\\..\\..\\SECRET.FAX", "..\\FAX\\REPORT.FAX", "C:\\RIXO\\SECRET.FAX",
                           "C:..\\SECRET.FAX", "/RIXO/SECRET.FAX", "REP*", "REPOR?", ".."}) {
    bench_.HandOver(name, "1");
    EXPECT_FALSE(bench_.ControlFileExists()) << name;
  }
  EXPECT_TRUE(bench_.cas.submitted.empty());
}

TEST_F(HandOver, CutOffDocumentIsNotSentAsAnEmptyFax) {
  // One byte shorter than the empty document used above. Read as zeros it would look like a fax
  // without pages, which is normally submitted, so the length has to be checked.
  support::WriteFile(bench_.Fax("SHORT.FAX"), std::string(90, '\0'));
  bench_.HandOver("SHORT", "1");
  EXPECT_FALSE(bench_.ControlFileExists());
  bench_.HandOver("ABSENT", "1");
  EXPECT_FALSE(bench_.ControlFileExists());
  EXPECT_TRUE(bench_.cas.submitted.empty());
}

TEST_F(HandOver, LaterShorterTextsLeaveNothingOfEarlierOnes) {
  Page("LONGNAME.PAG");
  Page("P.PCX");
  bench_.WriteDocument("A.FAX", 1, {"LONGNAME"});
  bench_.WriteDocument("B.FAX", 1, {"P"});
  // The first hand-over fills number, name and page path with longer texts. The second must match
  // a header and record built from zeros, so any leftover byte after "T0,2", "B" or the path shows
  // up.
  bench_.HandOver("A", "0529111111111@A LONG DESTINATION NAME");
  bench_.HandOver("B", "2@B");
  EXPECT_EQ(bench_.ControlFile(), Header(1, "T0,2", "B") + Record(1, "C:\\RIXO\\PAGES\\P.PCX"));
}

TEST_F(HandOver, ReloadTakesEffectAtTheNextHandOver) {
  bench_.WriteDocument("R.FAX", 0, {});
  bench_.HandOver("R", "05291");
  EXPECT_EQ(bench_.ControlFile().substr(12, 5), std::string("T0,1") + '\0');
  // The new settings have no strip prefix, so 05291 now stays whole behind the "P", where it was
  // cut to 1 before.
  MonitorSettings s{};
  s.dialPrefix.Assign("P");
  bench_.WriteSettings(s);
  ASSERT_TRUE(bench_.CallEntry("INITFAX"));
  bench_.HandOver("R", "05291");
  EXPECT_EQ(bench_.ControlFile().substr(12, 7), std::string("P05291") + '\0');
}

TEST_F(HandOver, ControlFileThatCannotBeWrittenIsNotSubmitted) {
  // Where the control file should be, a folder: it cannot be created.
  std::filesystem::create_directories(bench_.Fax("ECFFTR.REC"));
  bench_.WriteDocument("R.FAX", 0, {});
  // This failure is reported in a box as well, and the box needs its key.
  bench_.keys.PushScript("x");
  bench_.HandOver("R", "1");
  EXPECT_EQ(bench_.keys.KeysLeft(), 0u);
  EXPECT_TRUE(bench_.cas.submitted.empty());
}

TEST(HandOverEntry, MissingTextsCountAsEmpty) {
  TivoraPc bench;
  ASSERT_TRUE(bench.Install().resident);
  // Called once with no text and once with only a document name. Both calls must return normally,
  // submit nothing and leave the switch lock at 0.
  ASSERT_TRUE(bench.CallEntry("TIVORA", {}));
  ASSERT_TRUE(bench.CallEntry("TIVORA", {pc::CountedString<255>("X")}));
  EXPECT_TRUE(bench.cas.submitted.empty());
  EXPECT_EQ(bench.ws->Environment().SwitchLockDepth(), 0);
}

}  // namespace
}  // namespace monitor
