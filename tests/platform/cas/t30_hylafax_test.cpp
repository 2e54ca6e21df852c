// The modem line against HylaFAX, a third fax program nobody here wrote: its
// faxgetty answers the workstation's fax, and its scheduler faxq sends one
// to the workstation through faxsend, each on a spool folder of the test's
// own and on side B of the software modem pair.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <sstream>

#include "platform/cas/pages/page_length.h"
#include "tests/platform/cas/modem_pair_fixture.h"
#include "tests/support/temp_folder.h"

namespace cas_test {
namespace {

constexpr const char* kFaxGetty = "/usr/sbin/faxgetty";
constexpr const char* kFaxQ = "/usr/sbin/faxq";
constexpr const char* kFaxModem = "/usr/sbin/faxmodem";
constexpr const char* kFaxSend = "/usr/lib/hylafax/bin/faxsend";
// The scripts faxq runs from the spool's bin/ (tiff2fax prepares a TIFF).
constexpr const char* kScripts = "/var/spool/hylafax/bin";
constexpr const char* kSetupCache = "/etc/hylafax/setup.cache";
// What a Class 1 modem that sends V.17 can do, in the form faxmodem takes.
constexpr const char* kCapabilities = "(0,1),(0-5),(0-2),(0-2),(0,1),0,0,(0-7)";

// The fields of a line of HylaFAX's log/xferfaxlog, quotes taken off.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    fields.push_back(field);
  }
  return fields;
}

// HylaFAX's spool folder for the modem on one side of the pair: the folders
// its servers work in, the modem's etc/config.DEVID and the scheduler's
// etc/config, all the fax user's, whom the servers become.
class HylafaxSpool {
 public:
  // modem: more lines of the modem's configuration.
  explicit HylafaxSpool(const std::string& link, const std::string& modem = "") : device_(fs::read_symlink(link).string()) {
    deviceId_ = device_.substr(std::string("/dev/").size());
    std::replace(deviceId_.begin(), deviceId_.end(), '/', '_');
    for (const char* sub : {"etc", "log", "recvq", "sendq", "docq", "doneq", "status", "info", "client", "tmp",
                            "archive", "pollq", "lock"})
      fs::create_directory(Root() / sub);
    fs::create_directory_symlink(kScripts, Root() / "bin");
    fs::create_symlink(kSetupCache, Root() / "etc" / "setup.cache");
    const std::string common = "CountryCode: 1\nAreaCode: 555\nLongDistancePrefix: 1\nInternationalPrefix: 011\n"
                               "UUCPLockDir: " + (Root() / "lock").string() +
                               "\nServerTracing: 1\nSessionTracing: 0x4F\nLogFileMode: 0644\n";
    std::ofstream(Root() / "etc" / ("config." + deviceId_))
        << common << "ModemType: Class1\nModemRate: 19200\nModemFlowControl: rtscts\n"
        << "FAXNumber: 555 0188\nLocalIdentifier: \"555 0188\"\nRingsBeforeAnswer: 1\n"
        << "RecvFileMode: 0644\nFaxRcvdCmd: /bin/true\n" << modem;
    std::ofstream(Root() / "etc" / "config") << common << "SendFaxCmd: " << kFaxSend
                                             << "\nNotifyCmd: /bin/true\nMaxDials: 1\nMaxTries: 1\n";
  }
  const fs::path& Root() const { return folder_.Path(); }
  const std::string& Device() const { return device_; }
  const std::string& DeviceId() const { return deviceId_; }
  // A job for faxq as its client-server side would queue it: the TIFF
  // document (under docq/) to number.
  void Queue(const std::string& document, int pages) const {
    std::ofstream(Root() / "sendq" / "q1")
        << "jobid:1\ngroupid:1\nstate:2\ntts:0\nkilltime:" << time(nullptr) + 3600 << "\nnumber:5550100\n"
        << "external:5550100\nclient:localhost\nowner:root\nsender:Modem test\nmailaddr:root@localhost\n"
        << "modem:any\nnotify:none\npagechop:none\ntotpages:" << pages << "\nmaxdials:1\nmaxtries:1\n"
        << "resolution:196\npagewidth:215\npagelength:297\ntiff:0::" << document << "\n";
  }
  // Everything in it to the fax user; false when there is none.
  bool GiveToFaxUser() const {
    const passwd* user = getpwnam("uucp");
    if (user == nullptr) return false;
    bool given = chown(Root().c_str(), user->pw_uid, user->pw_gid) == 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(Root()))
      given = lchown(e.path().c_str(), user->pw_uid, user->pw_gid) == 0 && given;
    return given;
  }
  // What faxgetty says it does now, e.g. "Running and idle".
  std::string Status() const { return Account(Root() / "status" / deviceId_); }
  // The xferfaxlog record of kind ("RECV", "SEND"); empty while none.
  std::vector<std::string> Transfer(const std::string& kind) const {
    std::istringstream in(Account(Root() / "log" / "xferfaxlog"));
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields = Fields(line);
      if (fields.size() > 13 && fields[1] == kind) return fields;
    }
    return {};
  }
  // The session logs, for a test that fails.
  std::string Logs() const {
    std::string logs = "status: " + Status() + "\n";
    for (const fs::directory_entry& e : fs::directory_iterator(Root() / "log"))
      if (e.path().filename().string().rfind('c', 0) == 0) logs += Account(e.path());
    for (const fs::directory_entry& e : fs::directory_iterator(Root() / "doneq")) logs += Account(e.path());
    return logs;
  }

 private:
  support::TempFolder folder_{"cas_hylafax"};
  std::string device_, deviceId_;
};

// HylaFAX on side B. Its servers refuse to start but as root, and then work
// as the fax user.
class HylafaxTest : public ModemPairFixture {
 protected:
  void SetUp() override {
    for (const char* program : {kFaxGetty, kFaxQ, kFaxModem, kFaxSend})
      if (!Exists(program))
        GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs hylafax-server)";
    if (geteuid() != 0) GTEST_SKIP() << "HylaFAX's servers run only as root (\"must run with real uid root\")";
    if (getpwnam("uucp") == nullptr) GTEST_SKIP() << "there is no user uucp for HylaFAX's servers to work as";
  }
  void StopPeers() override {
    hylafax_.reset();
    spool_.reset();
  }
  // The spool for side B, once the pair is up; modem: more of its modem's
  // configuration.
  HylafaxSpool& Spool(const std::string& modem = "") {
    spool_ = std::make_unique<HylafaxSpool>(ModemB(), modem);
    return *spool_;
  }
  // faxq sends pages to the workstation from side B, through faxsend; the
  // journal's line of the fax received.
  std::vector<cas::JournalEntry> FaxqSends(const HylafaxSpool& spool, const std::vector<Bitmap>& pages) {
    EXPECT_TRUE(cas::WriteFaxTiff(spool.Root() / "docq" / "pages.tif", pages));
    spool.Queue("docq/pages.tif", static_cast<int>(pages.size()));
    EXPECT_TRUE(spool.GiveToFaxUser());
    hylafax_ = std::make_unique<Child>(std::vector<std::string>{kFaxQ, "-D", "-q", spool.Root().string()},
                                       folder_ / "faxq.out", true);
    // Without faxgetty, faxq learns of its modem from faxmodem, through the
    // FIFO faxq makes as it starts.
    EXPECT_TRUE(Until([&] { return fs::exists(spool.Root() / "FIFO"); }, 60)) << Account(folder_ / "faxq.out.err");
    Child faxmodem({kFaxModem, "-q", spool.Root().string(), "-c", kCapabilities, spool.DeviceId()},
                   folder_ / "faxmodem.out");
    EXPECT_EQ(faxmodem.Wait(30), 0) << Account(folder_ / "faxmodem.out.err");
    return Journal(150);
  }
  // Waits (generously) until done says so.
  static bool Until(const std::function<bool()>& done, int seconds) {
    return support::Eventually(done, std::chrono::seconds(seconds));
  }

  std::unique_ptr<HylafaxSpool> spool_;
  std::unique_ptr<Child> hylafax_;
};

// faxgetty answers on the first ring and keeps the fax in its receive
// queue: the driver's two pages, header and all, bit for bit.
TEST_F(HylafaxTest, ATwoPageTextFaxIsKeptByFaxgettyAsTheDriverDrewIt) {
  StartPair();
  const HylafaxSpool& spool = Spool();
  ASSERT_TRUE(spool.GiveToFaxUser());
  // -p: it keeps its priority beside the other tests.
  hylafax_ = std::make_unique<Child>(
      std::vector<std::string>{kFaxGetty, "-p", "-q", spool.Root().string(), spool.Device()}, folder_ / "faxgetty.out",
      true);
  // The driver dials only once faxgetty has set its modem up.
  ASSERT_TRUE(Until([&] { return spool.Status().rfind("Running and idle", 0) == 0; }, 120)) << spool.Logs();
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
  const HylafaxSpool& spool = Spool();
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
    const HylafaxSpool& spool = Spool(std::string("RTNHandlingMethod: ") + c.handling + "\n");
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

}  // namespace
}  // namespace cas_test
