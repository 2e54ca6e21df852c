// `rixo send` to a phone-book group of three, one of them busy, with cover
// sheets: one fax each, the pages made once, each cover read back from the
// page its station received, the busy one waiting for its next try with
// the shared pages kept for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "monitor/monitor_settings.h"
#include "platform/cas/pages/fax_tiff.h"
#include "platform/cas/pages/text_page.h"
#include "tests/support/documents.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/page_text.h"
#include "tests/support/running_workstation.h"
#include "tests/support/tmux_session.h"

namespace rixo {
namespace {

// The code stays -1 when the output holds no exit status, so a shell that never got as far as
// printing one cannot pass for success.
struct Said {
  int code = -1;
  std::string text;
};

// SetUp writes files but starts nothing: a test calls ws_.Start itself, after SetUp has put the
// settings and phone book in place. A test that forgets Start would send with no workstation
// running.
class SeveralRecipients : public ::testing::Test {
 protected:
  void SetUp() override {
    // The busy station is written 0305550, while the phone book below has it as "0305 550". The
    // group test therefore also needs the spaces gone from the number before it is dialled.
    support::WriteFile(ws_.DriveC() / "CAS" / "CAS.INI",
                       "time-scale = 10000\nfax-id = +49 201 999\nsender-name = Accounts\nstation = 0305550 busy\n");
    monitor::MonitorSettings settings{};
    settings.pageDirectory.Assign("C:\\RIXO\\FAX\\");
    // DORIN.INI is the struct's own bytes, not text. The braces above zero the fields that are not
    // set here.
    std::string bytes(sizeof settings, '\0');
    std::memcpy(bytes.data(), &settings, sizeof settings);
    support::WriteFile(FaxFolder() / "DORIN.INI", bytes);
    // Supplier is in no group, so a send to @branches that took the whole book would show up as
    // four destinations instead of three.
    support::WriteFile(config_.Path() / "rixo" / "phonebook.txt",
                       "Head Office = 0201 234567 @branches\n"
                       "Branch North = 040 111 @branches\n"
                       "Branch South = 0305 550 @branches\n"
                       "Supplier = 089 1\n");
  }

  std::filesystem::path FaxFolder() const { return ws_.DriveC() / "RIXO" / "FAX"; }

  // The arguments go into a shell line as they are, so callers quote whatever holds spaces.
  Said Rixo(const std::string& args) const {
    const std::string out = support::Shell(ws_.Env() + "XDG_CONFIG_HOME=" + config_.Path().string() + " " +
                                           RIXO_BINARY + " " + args + " 2>&1; echo \"code $?\"");
    // The shell echoes the status last, so searching from the end finds it even if the command
    // printed "code " itself. For "Queued\ncode 0\n" the number is read 5 characters on, giving 0,
    // and the text kept is "Queued\n".
    const std::size_t at = out.rfind("code ");
    return {at == std::string::npos ? -1 : std::stoi(out.substr(at + 5)), out.substr(0, at)};
  }

  // The faxes the station has received whole, by the name on their cover.
  std::map<std::string, std::vector<cas::Bitmap>> Received(const support::PageReader& reader, std::size_t pages) const {
    std::map<std::string, std::vector<cas::Bitmap>> faxes;
    // With an error code a folder that is not there yet gives an empty map instead of an
    // exception, and the caller can go on polling.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ws_.Remote(), ec)) {
      std::optional<std::vector<cas::Bitmap>> read = cas::ReadFaxTiff(entry.path());
      // A fax still arriving may be unreadable or short of pages, and is passed over until a later
      // call. The count must be at least 1, as front() below relies on it.
      if (!read || read->size() != pages) continue;
      // "   To:" is 6 characters long, so the search for the name starts at 6 and skips the
      // padding: in "   To:        Head Office" it begins at 14. A fax without such a line is left
      // out, and two with the same name would share one entry.
      for (const std::string& line : reader.Read(read->front()))
        if (line.starts_with("   To:")) faxes[line.substr(line.find_first_not_of(' ', 6))] = std::move(*read);
    }
    return faxes;
  }

  // The settings file lies in the same folder; the leading S keeps DORIN.INI out of the count.
  std::vector<std::string> PageFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FaxFolder()))
      if (entry.path().filename().string().starts_with("S")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  support::RunningWorkstation ws_;
  // A configuration folder of the test's own, so that the phone book of whoever runs the test is
  // never read.
  support::TempFolder config_{"rixo-config"};
  support::TempFolder files_{"send-files"};
};

TEST_F(SeveralRecipients, AGroupOfThreeWithOneBusyGetsOneCoveredFaxEach) {
  const std::unique_ptr<cas::TextFont> font = cas::PageFont("", 60);
  if (!font) GTEST_SKIP() << "no monospaced font on this machine";
  const support::PageReader reader(*font, 60);
  // The form feed ends the first page, so this text makes two pages and, with the cover, faxes of
  // three.
  support::WriteFile(files_.Path() / "prices.txt", "Price list\n\nValid from Monday.\n\fPage two\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));

  // A note of two lines, as a shell gives it: the second goes below the first.
  const Said said = Rixo("send --to @branches --cover --subject 'Prices 2027' "
                         "--note \"$(printf 'Call us with questions.\\nAsk for Anna.')\" " +
                         support::Quoted(files_.Path() / "prices.txt"));
  ASSERT_EQ(said.code, 0) << said.text;
  EXPECT_NE(said.text.find("3 pages go to 3 destinations, each with its own cover sheet\n"), std::string::npos)
      << said.text;
  for (const char* who : {"Head Office, 0201 234567: Queued as event ", "Branch North, 040 111: Queued as event ",
                          "Branch South, 0305 550: Queued as event "})
    EXPECT_NE(said.text.find(who), std::string::npos) << said.text;
  EXPECT_NE(said.text.find("3 of 3 destinations queued\n"), std::string::npos) << said.text;
  // Two page files shared, and for each destination its cover and page list.
  EXPECT_EQ(PageFiles().size(), 2u + 3 * 2) << said.text;

  std::map<std::string, std::vector<cas::Bitmap>> faxes;
  // The map is assigned inside the condition so that the last reading is still there for the
  // checks below. Two is the final count, since the busy station takes no fax.
  ASSERT_TRUE(support::Eventually([&] { return (faxes = Received(reader, 3)).size() == 2; }, std::chrono::seconds(60)));
  // Checked before the lookups below: operator[] on a missing name would add an empty fax, and
  // indexing its pages would be undefined.
  ASSERT_TRUE(faxes.count("Head Office") && faxes.count("Branch North"));
  const std::vector<std::string> cover = reader.Read(faxes["Head Office"][0]);
  // Whole lines are compared, padding included. The sender and fax ID come from CAS.INI, the name
  // and number from the phone book.
  for (const char* line : {"   To:        Head Office", "   Fax:       0201 234567", "   From:      Accounts",
                           "   Fax ID:    +49 201 999", "   Pages:     3, this cover sheet included",
                           "   Subject:   Prices 2027", "   Call us with questions.", "   Ask for Anna."})
    EXPECT_NE(std::find(cover.begin(), cover.end(), line), cover.end()) << line;
  // Pages 1 and 2 must be equal bit for bit. Page 0 is not compared, because each cover names its
  // own recipient.
  EXPECT_EQ(faxes["Head Office"][1], faxes["Branch North"][1]);
  EXPECT_EQ(faxes["Head Office"][2], faxes["Branch North"][2]);

  // The busy one waits for its next try; its pages are all still there.
  Said queue;
  // Both conditions are tested on one printout, which stays in queue for the checks after it. 0/3
  // means that none of the three pages has gone out.
  ASSERT_TRUE(support::Eventually([&] {
    queue = Rixo("queue");
    return queue.text.find("Branch South         0305550            0/3      ") != std::string::npos &&
           queue.text.find("Waiting: 1") != std::string::npos;
  })) << queue.text;
  EXPECT_NE(queue.text.find("Head Office"), std::string::npos) << queue.text;
  EXPECT_NE(queue.text.find("Branch North"), std::string::npos) << queue.text;
  const std::vector<std::string> files = PageFiles();
  // A lower bound, since the files of the two finished faxes may be released at any moment: the
  // count lies between 4, when both have gone, and 8, when neither has.
  EXPECT_GE(files.size(), 2u + 2) << "the shared pages and the busy one's own";
}

// --to takes 255 bytes of name, and a phone book's name may be longer: the
// hand-over's destination is cut, never refused, at a character's start.
TEST_F(SeveralRecipients, ANameLongerThanAHandOverTakesIsQueuedWithItsFirstCharacters) {
  std::string name;
  for (int i = 0; i < 127; ++i) name += "\xC3\x9C";  // Ü: 254 bytes
  support::WriteFile(files_.Path() / "note.txt", "Hello\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Said said = Rixo("send --to '" + name + "' '0201 234567 89' " + support::Quoted(files_.Path() / "note.txt"));
  ASSERT_EQ(said.code, 0) << said.text;
  EXPECT_NE(said.text.find("Queued as event 1: "), std::string::npos) << said.text;
  const Said queue = Rixo("queue");
  // 40 bytes are 20 whole characters here, as each takes two. The space after them shows that the
  // column ends there.
  EXPECT_NE(queue.text.find(" " + name.substr(0, 40) + " "), std::string::npos) << queue.text;
}

TEST_F(SeveralRecipients, ANameNotInThePhoneBookStopsTheSendBeforeAnythingIsMade) {
  support::WriteFile(files_.Path() / "note.txt", "Hello\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  // Two good recipients, a known name and a name with its own number, stand among two bad ones.
  // Both bad ones must be reported in the same run, and the good ones must not be sent to.
  // "Branch" fits two entries, and neither may be picked for it.
  const Said said = Rixo("send --to 'Head Office' --to Branch --to @nobody --to Walk-in '0221 5' " +
                         support::Quoted(files_.Path() / "note.txt"));
  EXPECT_EQ(said.code, 2) << said.text;
  EXPECT_NE(said.text.find("rixo send: the phone book has no \"Branch\"; names that hold it: Branch North (040 111), "
                           "Branch South (0305 550)\n"),
            std::string::npos)
      << said.text;
  EXPECT_NE(said.text.find("rixo send: the phone book has no group @nobody; its groups: @branches\n"),
            std::string::npos)
      << said.text;
  EXPECT_NE(said.text.find("nothing was handed over"), std::string::npos) << said.text;
  EXPECT_TRUE(PageFiles().empty());
}

// The words the print-to-fax backend gives for a job named "@branches": a
// job's name is never the owner's phone-book group.
TEST_F(SeveralRecipients, AGroupsNameWithANumberAfterItFaxesThatNumberOnly) {
  support::WriteFile(files_.Path() / "note.txt", "Hello\n");
  ASSERT_TRUE(ws_.Start(RIXO_BINARY));
  const Said said = Rixo("send --id cups-1-Fax --to @branches '0221 5' -- " + support::Quoted(files_.Path() / "note.txt"));
  EXPECT_EQ(said.code, 0) << said.text;
  EXPECT_TRUE(said.text.starts_with("Queued as event 1: S")) << said.text;
  // The destination is the number without its space, an @, then the name. The name begins with an
  // @ of its own, hence two in a row.
  EXPECT_NE(said.text.find(" to 02215@@branches\n"), std::string::npos) << said.text;
  EXPECT_EQ(said.text.find("Queued as event 2"), std::string::npos) << said.text;
  const Said queue = Rixo("queue");
  // Had the name been taken as the group, its members would stand in the queue.
  for (const char* member : {"Head Office", "Branch North", "Branch South"})
    EXPECT_EQ(queue.text.find(member), std::string::npos) << queue.text;
}

}  // namespace
}  // namespace rixo
