// The modem line against HylaFAX, a third fax program nobody here wrote: its
// faxgetty answers the workstation's fax, and its scheduler faxq sends one
// to the workstation through faxsend, each on a spool folder of the test's
// own and on side B of the software modem pair.
#include "platform/cas/pages/page_length.h"
#include "tests/platform/cas/hylafax_spool.h"
#include "tests/platform/cas/modem_pair_fixture.h"

namespace cas_test {
namespace {

// What a Class 1 modem that sends V.17 can do, in the form faxmodem takes.
constexpr const char* kCapabilities = "(0,1),(0-5),(0-2),(0-2),(0,1),0,0,(0-7)";

// HylaFAX on side B, its spool the test's own.
class HylafaxTest : public ModemPairFixture {
 protected:
  void SetUp() override {
    if (const std::string why = HylafaxSpool::Skipped(); !why.empty()) GTEST_SKIP() << why;
  }
  void StopPeers() override { spool_.reset(); }
  // The spool for side B's modem, once the pair is up; modem: more of its
  // modem's configuration.
  HylafaxSpool& Spool(const std::string& modem = "") {
    HylafaxSpool::Options options;
    options.scheduler = "MaxDials: 1\nMaxTries: 1\n";
    options.modemLink = ModemB();
    options.modem = modem;
    spool_ = std::make_unique<HylafaxSpool>(options);
    return *spool_;
  }
  // faxq sends pages to the workstation from side B, through faxsend; the
  // journal's line of the fax received.
  std::vector<cas::JournalEntry> FaxqSends(HylafaxSpool& spool, const std::vector<Bitmap>& pages) {
    EXPECT_TRUE(cas::WriteFaxTiff(spool.Root() / "docq" / "pages.tif", pages));
    spool.Queue("docq/pages.tif", static_cast<int>(pages.size()));
    EXPECT_TRUE(spool.GiveToFaxUser());
    EXPECT_TRUE(spool.StartFaxq()) << spool.Logs();
    // Without faxgetty, faxq learns of its modem from faxmodem, through the
    // FIFO faxq makes as it starts.
    EXPECT_EQ(spool.AnnounceModem(kCapabilities), 0) << spool.Logs();
    return Journal(150);
  }
  // Waits (generously) until done says so.
  static bool Until(const std::function<bool()>& done, int seconds) {
    return support::Eventually(done, std::chrono::seconds(seconds));
  }

  std::unique_ptr<HylafaxSpool> spool_;
};

// faxgetty answers on the first ring and keeps the fax in its receive
// queue: the driver's two pages, header and all, bit for bit.
TEST_F(HylafaxTest, ATwoPageTextFaxIsKeptByFaxgettyAsTheDriverDrewIt) {
  StartPair();
  HylafaxSpool& spool = Spool();
  // The driver dials only once faxgetty has set its modem up.
  ASSERT_TRUE(spool.StartFaxgetty()) << spool.Logs();
  Boot();
  ASSERT_GT(SubmitText(2), 0);
  EXPECT_EQ(Final(150), cas::kCompleted) << spool.Logs();
  std::vector<std::string> received;
  ASSERT_TRUE(Until([&] { return !(received = spool.Transfer("RECV")).empty(); }, 60)) << spool.Logs();
  EXPECT_EQ(received[8], "555 0100");  // the sender's ident, as faxgetty took it
  EXPECT_EQ(received[10], "2");        // pages
  EXPECT_EQ(received[13], "");         // no trouble to tell
  EXPECT_EQ(PagesAsDrawn(spool.Root() / received[4], 2), 2) << spool.Logs();
}

// faxq prepares a queued two-page TIFF and has faxsend dial the
// workstation, which takes the fax as a received event with those pages.
TEST_F(HylafaxTest, ATwoPageTiffSentByFaxqIsReceivedAsAnEventWithItsPages) {
  StartPair();
  Boot("answer-rings = 1\n");
  HylafaxSpool& spool = Spool();
  const std::vector<Bitmap> pages = TiffPages(folder_);
  const std::vector<cas::JournalEntry> journal = FaxqSends(spool, pages);
  ASSERT_EQ(journal.size(), 1u) << spool.Logs();
  const cas::JournalEntry& line = journal.front();
  EXPECT_EQ(line.kind, "receive");
  EXPECT_EQ(line.code, cas::kCompleted) << spool.Logs();
  EXPECT_EQ(line.pagesDone, 2);
  EXPECT_EQ(line.number, "555 0188");  // HylaFAX's LocalIdentifier
  ASSERT_EQ(line.files.size(), 2u);
  const std::optional<std::vector<Bitmap>> kept = cas::ReadFaxTiff(line.files.front());
  ASSERT_TRUE(kept && kept->size() == 2u) << line.files.front();
  // The driver offers T.6 with error correction, and faxsend takes it. Its
  // T.6 pages end in a few blank rows more than its file's pages have.
  EXPECT_NE(spool.Logs().find("USE 2-D MMR"), std::string::npos) << spool.Logs();
  for (int p = 0; p < 2; ++p) {
    ASSERT_GE((*kept)[p].Height(), pages[p].Height()) << "page " << p + 1;
    EXPECT_LE((*kept)[p].Height(), pages[p].Height() + 8) << "page " << p + 1;
    EXPECT_EQ(Differing(cas::RowsOf((*kept)[p], {0, pages[p].Height()}), pages[p]), 0) << "page " << p + 1;
    const Bitmap rest = cas::RowsOf((*kept)[p], {pages[p].Height(), (*kept)[p].Height() - pages[p].Height()});
    EXPECT_EQ(Differing(rest, Bitmap(rest.Width(), rest.Height())), 0) << "page " << p + 1;
  }
  std::vector<std::string> sent;
  ASSERT_TRUE(Until([&] { return !(sent = spool.Transfer("SEND")).empty(); }, 60)) << spool.Logs();
  EXPECT_EQ(sent[10], "2");  // pages
  EXPECT_EQ(sent[13], "");   // no trouble to tell
}

// Without error correction the workstation asks for a page again (RTN,
// forced here): faxsend, retransmitting as it does unless told otherwise,
// trains again (DCS) and sends the page again, which is taken; told to go
// on instead, it sends the next page, and the fax is one page short, told
// as such in the journal and the inbox.
TEST_F(HylafaxTest, APageAskedForAgainIsSentAgainOrTheFaxIsToldShort) {
  struct Case {
    const char* handling;  // RTNHandlingMethod of faxsend's modem
    int refused;           // the page to come that is asked for again
    cas::Code code;
    int came;              // of the pages, as the journal tells
    const char* suffix;    // of the inbox's names
  } cases[] = {
      {"Retransmit-Ignore", 2, cas::kCompleted, 2, ".tif"},
      {"Ignore", 1, cas::kPageNotResent, 1, "_1_of_2_pages.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handling);
    StartPair();
    hooks_.refusePage = [refused = c.refused](int page) { return page == refused; };
    Boot("answer-rings = 1\necm = no\n");
    HylafaxSpool& spool = Spool(std::string("RTNHandlingMethod: ") + c.handling + "\n");
    const std::vector<Bitmap> pages = TiffPages(folder_);
    const std::vector<cas::JournalEntry> journal = FaxqSends(spool, pages);
    ASSERT_EQ(journal.size(), 1u) << spool.Logs();
    const cas::JournalEntry& line = journal.front();
    EXPECT_EQ(line.code, c.code) << spool.Logs();
    EXPECT_EQ(line.pagesDone, c.came);
    EXPECT_EQ(line.totalPages, 2);
    ASSERT_EQ(line.files.size(), 2u);
    EXPECT_TRUE(line.files.front().ends_with(c.suffix)) << line.files.front();
    const std::optional<std::vector<Bitmap>> kept = cas::ReadFaxTiff(line.files.front());
    ASSERT_TRUE(kept && static_cast<int>(kept->size()) == c.came) << line.files.front();
    // What came is the page sent whole: the last one.
    EXPECT_EQ(Differing(kept->back(), pages.back()), 0);
    const fs::path journalFile = driver->JournalPath();
    driver.reset();
    StopPeers();
    pair_.reset();
    fs::remove(journalFile);
    fs::remove_all(folder_ / "Inbox");
  }
}

// Without error correction the workstation's modem hears nothing of
// faxsend's first training (the pair loses it), so the workstation answers
// nothing; faxsend, as T.30 lets it, says its command (DCS) again and trains
// again, and the workstation takes that training and the pages.
TEST_F(HylafaxTest, ATrainingTheWorkstationDidNotHearIsTakenWhenTheCallerTrainsAgain) {
  StartPair({"--lose-training", "9600"});
  Boot("answer-rings = 1\necm = no\n");
  HylafaxSpool& spool = Spool();
  const std::vector<Bitmap> pages = TiffPages(folder_);
  const std::vector<cas::JournalEntry> journal = FaxqSends(spool, pages);
  ASSERT_EQ(journal.size(), 1u) << spool.Logs();
  const cas::JournalEntry& line = journal.front();
  EXPECT_EQ(line.code, cas::kCompleted) << spool.Logs();
  EXPECT_EQ(line.pagesDone, 2);
  ASSERT_EQ(line.files.size(), 2u);
  const std::optional<std::vector<Bitmap>> kept = cas::ReadFaxTiff(line.files.front());
  ASSERT_TRUE(kept && kept->size() == 2u) << line.files.front();
  for (int p = 0; p < 2; ++p) EXPECT_EQ(Differing((*kept)[p], pages[p]), 0) << "page " << p + 1;
}

}  // namespace
}  // namespace cas_test
