// The office fax server as the workstation's line, end to end: HylaFAX's
// hfaxd, faxq and faxgetty on a spool of the test's own, their modem on
// side A of the software modem pair, and efax on side B as the far end.
// A fax from PRAVEN's send dialog arrives at efax as the driver drew it, a
// busy far end ends with the busy code after the server's tries, a cancel
// on the line kills the job, efax's call comes into the inbox, and a server
// stopped and started again loses and doubles nothing.
#include <grp.h>

#include "apps/rixo/options.h"
#include "platform/cas/lines/hylafax/hylafax_client.h"
#include "platform/cas/lines/hylafax/hylafax_jobs.h"
#include "platform/cas/lines/hylafax/hylafax_reference.h"
#include "platform/cas/lines/modem/serial_port.h"
#include "tests/platform/cas/hylafax_spool.h"
#include "tests/platform/cas/modem_pair_fixture.h"
#include "tests/support/workstation_pc.h"

namespace cas_test {
namespace {

using namespace std::chrono_literals;
namespace hf = cas::hylafax;

// crypt("s3cret", "ab"), as hosts.hfaxd keeps a password.
constexpr const char* kSecretHash = "abhWCwoTZY2c6";

class HylafaxOfficeTest : public ModemPairFixture {
 protected:
  void SetUp() override {
    if (const std::string why = HylafaxSpool::Skipped(); !why.empty()) GTEST_SKIP() << why;
    if (!Exists("/usr/bin/efax")) GTEST_SKIP() << "efax is not installed (scripts/setup.sh installs it)";
  }
  void StopPeers() override {
    efax_.reset();
    secondEfax_.reset();
    busy_.reset();
    spool_.reset();
  }
  // The server with its modem on side A; faxgetty: whether it has the
  // modem yet.
  // more: the links of the server's other modems.
  void StartServer(bool faxgetty = true, std::vector<std::string> more = {}) {
    StartPair();
    const group* fax = getgrnam("uucp");
    ASSERT_NE(fax, nullptr);
    HylafaxSpool::Options options;
    // The desk is of the fax user's group, so it may take received faxes.
    options.clients = {"^desk1@:" + std::to_string(fax->gr_gid) + ":" + kSecretHash + ":"};
    options.modemLink = ModemA();
    options.moreModemLinks = std::move(more);
    // Received faxes may be taken by the desks; a busy number dialled again soon.
    options.modem = "RecvFileMode: 0664\nJobReqBusy: 2\n";
    spool_ = std::make_unique<HylafaxSpool>(options);
    ASSERT_TRUE(spool_->StartHfaxd() && spool_->StartFaxq()) << spool_->Logs();
    if (faxgetty) {
      ASSERT_TRUE(spool_->StartFaxgetty()) << spool_->Logs();
    }
  }
  // CAS.INI of a desk of the server: its login with a password file, every
  // received fax, the server asked every second.
  std::string DeskSettings(const fs::path& folder, const std::string& more = "") const {
    const fs::path password = folder / "password";
    support::WriteFile(password, "s3cret\n");
    fs::permissions(password, fs::perms::owner_read | fs::perms::owner_write);
    return "line = hylafax 127.0.0.1:" + std::to_string(spool_->Port()) +
           "\nhylafax-user = desk1\nhylafax-password-file = " + password.string() +
           "\nhylafax-poll-seconds = 1\nhylafax-receive = all\nretry-minutes = 0\nfax-id = 555 0100\n" + more;
  }
  // The driver of drive C: as the desk.
  void BootDesk(const std::string& more = "") { BootDeskOf(*this, folder_, more); }
  // The driver of a desk's PC; folder: where its password and inbox are.
  void BootDeskOf(support::CasPc& desk, const fs::path& folder, const std::string& more = "") {
    desk.WriteSettings(DeskSettings(folder, more));
    desk.machine.Clock().SetFixed(support::kTestDate);
    cas::InstallOptions options;
    options.makeLine = cas::MakeLine;
    options.hooks.codeTexts = [](cas::Code code) { return queue::CasErrorText(code); };
    options.inbox = cas::MakeInboxFiles();
    options.inboxFolder = folder / "Inbox";
    ASSERT_TRUE(desk.InstallDriver(options)) << desk.bootMessage;
  }
  // The server's jobs of the desk.
  std::vector<hf::JobState> Jobs() {
    hf::Client client(10s);
    if (!client.Connect("127.0.0.1", spool_->Port()) || !client.Login("desk1", "s3cret")) return {};
    return hf::ListJobs(client).value_or(std::vector<hf::JobState>{});
  }
  std::optional<hf::JobReference> Reference(std::int16_t handle) {
    const std::optional<cas::Event> event = driver->Snapshot(static_cast<std::uint16_t>(handle));
    return event ? hf::ParseReference(event->header.lineReference.Str()) : std::nullopt;
  }
  // The journal's lines of the event.
  std::vector<cas::JournalEntry> LinesOf(std::int16_t handle) {
    std::vector<cas::JournalEntry> lines;
    for (const cas::JournalEntry& line : cas::ReadJournal(driver->JournalPath()))
      if (line.handle == handle) lines.push_back(line);
    return lines;
  }
  cas::Code Ended(std::int16_t handle, int seconds) { return EndedOn(*this, handle, seconds); }
  cas::Code EndedOn(support::CasPc& desk, std::int16_t handle, int seconds) {
    cas::Code code = cas::kWaiting;
    support::Eventually([&] {
      for (const cas::JournalEntry& line : cas::ReadJournal(desk.driver->JournalPath()))
        if (line.handle == handle && line.outcome == cas::JournalOutcome::kEnded) code = line.code;
      return code != cas::kWaiting;
    }, std::chrono::seconds(seconds));
    return code;
  }

  std::unique_ptr<HylafaxSpool> spool_;
  std::unique_ptr<Child> efax_, secondEfax_;
  std::unique_ptr<cas::SerialPort> busy_;
};

// The user fills PRAVEN's send dialog; the fax goes up to the server, out
// over its modem, and efax keeps both pages exactly as the driver drew
// them, header line and all.
TEST_F(HylafaxOfficeTest, ATwoPageTextFaxFromTheSendDialogReachesEfaxAsDrawnWithItsHeader) {
  StartServer();
  efax_ = EfaxAnswers(ModemB());
  const fs::path desk = folder_ / "desk";
  support::WriteFile(desk / "CAS/CAS.INI", DeskSettings(desk, "sender-name = DESK ONE\n"));
  support::WriteFile(desk / "RIXO/FAX/DOC/LETTER.TXT", "Dear Sir,\r\nthe offer stands.\r\n\fYours,\r\nDesk One\r\n");
  rixo::HostOptions options;
  options.drives['C'] = desk.string();
  support::WorkstationPc ws(options);
  ASSERT_EQ(ws.bootError, "");
  // Send fax; FileName, FaxNumber, SEND FAX.
  ws.keys.PushScript("Down Enter Down Down \"LETTER.TXT\" Enter Down \"5550100\" Enter Down Down Down Enter");
  EXPECT_THROW(ws.ws->RunPrograms(), screen::KeysExhausted);
  EXPECT_EQ(efax_->Wait(180), 0) << Account(folder_ / "recv.out.err") << spool_->Logs();
  const std::vector<std::optional<Bitmap>> kept = EfaxKept(2);
  const cas::DriverSettings& settings = ws.ws->Driver()->Settings();
  for (int p = 0; p < 2; ++p) {
    ASSERT_TRUE(kept[p]) << "page " << p + 1;
    EXPECT_EQ(Differing(*kept[p], DrawnAsSent(settings, desk / "RIXO/FAX/DOC/LETTER.TXT", p, 2, "DESK ONE")), 0)
        << "page " << p + 1;
  }
  // The event ends as any fax does: completed, both pages, in the journal.
  std::vector<cas::JournalEntry> journal;
  ASSERT_TRUE(support::Eventually([&] { return !(journal = cas::ReadJournal(ws.ws->Driver()->JournalPath())).empty(); },
                                  30s));
  EXPECT_EQ(journal.back().outcome, cas::JournalOutcome::kEnded);
  EXPECT_EQ(journal.back().code, cas::kCompleted);
  EXPECT_EQ(journal.back().pagesDone, 2);
  EXPECT_EQ(journal.back().totalPages, 2);
}

// Side B is off hook: every dial of the server's is busy. The server tries
// as the settings say (tries calls, each dialled once), each failed try a
// retry line, and the event ends with the busy code and the server's words.
TEST_F(HylafaxOfficeTest, ABusyFarEndEndsWithTheBusyCodeAfterTheServersTries) {
  StartServer();
  busy_ = std::make_unique<cas::SerialPort>();
  std::string why;
  ASSERT_EQ(busy_->Open(ModemB(), 115200, why), cas::kOk) << why;
  ASSERT_TRUE(busy_->Write("ATH1\r"));
  BootDesk("tries = 2\ndial-retries = 0\n");
  const std::int16_t handle = SubmitText(1);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(Ended(handle, 240), cas::kDialRetries) << spool_->Logs();
  const std::vector<cas::JournalEntry> lines = LinesOf(handle);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].outcome, cas::JournalOutcome::kRetry);
  EXPECT_EQ(lines[0].code, cas::kDialRetries);
  EXPECT_EQ(lines[0].note, "the fax server: Busy signal detected");
  EXPECT_EQ(lines[1].note, "the fax server: Busy signal detected; too many attempts to dial");
  EXPECT_EQ(lines[1].tries, 2);
  EXPECT_EQ(lines[1].text, "Exceeded maximum dialing retries");
}

// rixo cancel while the server's modem has the fax on the line: the job is
// killed there and the call ends; the event ends as cancelled on the line.
TEST_F(HylafaxOfficeTest, ACancelOnTheLineKillsTheJob) {
  StartServer();
  efax_ = EfaxAnswers(ModemB());
  BootDesk();
  const std::int16_t handle = SubmitText(8, 50);
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(WaitFor([](const StatusReply& a) { return a.Status() == cas::kDialled; }, 60)) << spool_->Logs();
  // The status window follows the pages as the server sends them.
  ASSERT_TRUE(WaitFor([](const StatusReply& a) { return a.Status() == cas::kSending && a.PagesDone() >= 1; }, 120))
      << spool_->Logs();
  const int job = Reference(handle)->job;
  EXPECT_EQ(driver->Cancel(static_cast<std::uint16_t>(handle)), cas::kOk);
  EXPECT_EQ(Ended(handle, 10), cas::kAborted);
  EXPECT_EQ(LinesOf(handle).back().note, "cancelled on the line");
  EXPECT_GE(LinesOf(handle).back().pagesDone, 1);
  std::vector<hf::JobState> jobs;
  EXPECT_TRUE(support::Eventually([&] {
    jobs = Jobs();
    return std::any_of(jobs.begin(), jobs.end(),
                       [&](const hf::JobState& j) { return j.id == job && j.phase == hf::JobState::Phase::kFailed; });
  }, 60s)) << spool_->Logs();
  // The far end was left with less than the fax.
  EXPECT_FALSE(EfaxKept(8).back());
}

// efax calls the server's modem: faxgetty takes the fax, and the desk takes
// it from the server into its receive queue, inbox and journal, both pages
// as efax sent them, and marks it taken there.
TEST_F(HylafaxOfficeTest, AFaxEfaxSendsToTheServerComesIntoTheInbox) {
  StartServer();
  BootDesk();
  const std::vector<Bitmap> pages = TiffPages(folder_);
  efax_ = EfaxSends(ModemB(), pages);
  const std::vector<cas::JournalEntry> journal = Journal(180);
  ASSERT_EQ(journal.size(), 1u) << spool_->Logs();
  const cas::JournalEntry& line = journal.front();
  EXPECT_EQ(line.kind, "receive");
  EXPECT_EQ(line.code, cas::kCompleted);
  EXPECT_EQ(line.pagesDone, 2);
  EXPECT_EQ(line.number, "555 0199");  // who sent it
  ASSERT_EQ(line.files.size(), 2u);
  const std::optional<std::vector<Bitmap>> kept = cas::ReadFaxTiff(line.files.front());
  ASSERT_TRUE(kept && kept->size() == 2u) << line.files.front();
  for (int p = 0; p < 2; ++p) EXPECT_EQ(Differing((*kept)[p], WithEfaxHeader(pages[p])), 0) << "page " << p + 1;
  const std::vector<std::vector<std::string>> received = spool_->Transfers("RECV");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(fs::status(spool_->Root() / received[0][4]).permissions() & fs::perms::others_read, fs::perms::none);
  EXPECT_EQ(efax_->Wait(30), 0);
}

// A fax waits on the server for its modem; the server stops, and a second
// fax is sent meanwhile (it waits, untried); the server starts again and
// gets its modem: each fax reaches efax once, and the server holds one job
// for each.
TEST_F(HylafaxOfficeTest, AServerStoppedAndStartedAgainMidQueueLosesAndDoublesNothing) {
  StartServer(false);
  BootDesk("retry-minutes = 1\n");
  const std::int16_t first = SubmitText(1);
  ASSERT_TRUE(support::Eventually([&] { return Reference(first) && Reference(first)->job > 0; }, 30s));
  spool_->Stop();
  const std::int16_t second = SubmitText(1);
  ASSERT_TRUE(support::Eventually([&] { return !LinesOf(second).empty(); }, 30s));
  EXPECT_EQ(LinesOf(second).front().code, cas::kBoardTimeout);
  ASSERT_TRUE(spool_->StartHfaxd() && spool_->StartFaxq()) << spool_->Logs();
  efax_ = EfaxAnswers(ModemB(), "first");
  ASSERT_TRUE(spool_->StartFaxgetty()) << spool_->Logs();
  EXPECT_EQ(Ended(first, 180), cas::kCompleted) << spool_->Logs();
  EXPECT_EQ(efax_->Wait(30), 0);
  efax_ = EfaxAnswers(ModemB(), "second");
  machine.Clock().SetFixed({2026, 4, 3, 9, 10, 0});
  EXPECT_EQ(Ended(second, 180), cas::kCompleted) << spool_->Logs();
  EXPECT_EQ(efax_->Wait(30), 0);
  EXPECT_TRUE(EfaxKept(1, "first").front());
  EXPECT_TRUE(EfaxKept(1, "second").front());
  EXPECT_EQ(spool_->Transfers("SEND").size(), 2u);
  std::map<std::string, int> tagged;
  for (const hf::JobState& job : Jobs()) ++tagged[job.tag];
  EXPECT_EQ(tagged.size(), 2u);
  for (const auto& [tag, count] : tagged) EXPECT_EQ(count, 1) << tag;
}

// Two desks send at once to a server with two modems (a second modem pair,
// efax on each far side): the faxes go out side by side, one on each
// modem, each reaches its efax once, and each desk's fax ends completed.
TEST_F(HylafaxOfficeTest, TwoDesksSendAtOnceAndTheServersTwoModemsCarryOneFaxEach) {
  const fs::path links = folder_ / "pair2";
  fs::create_directories(links);
  Child pair2({MODEM_PAIR_BINARY, "--links", links.string()}, folder_ / "pair2.out");
  ASSERT_TRUE(support::Eventually([&] { return fs::exists(links / "modem-a") && fs::exists(links / "modem-b"); },
                                  std::chrono::seconds(5)));
  StartServer(true, {(links / "modem-a").string()});
  efax_ = EfaxAnswers(ModemB(), "first");
  secondEfax_ = EfaxAnswers((links / "modem-b").string(), "second");
  BootDesk();
  support::CasPc other("hylafax_desk2");
  BootDeskOf(other, other.root);
  const std::int16_t mine = SubmitText(1);
  other.HostFile("NOTE.TXT", "From the other desk\r\n");
  TaskFile task;
  task.paths = {"C:\\NOTE.TXT"};
  // Another number: the server sends to one number one call at a time.
  task.dial = "5550177";
  const std::int16_t theirs = other.SubmitTask(task);
  ASSERT_GT(mine, 0);
  ASSERT_GT(theirs, 0);
  EXPECT_EQ(Ended(mine, 240), cas::kCompleted) << spool_->Logs();
  EXPECT_EQ(EndedOn(other, theirs, 240), cas::kCompleted) << spool_->Logs();
  EXPECT_EQ(efax_->Wait(30), 0);
  EXPECT_EQ(secondEfax_->Wait(30), 0);
  EXPECT_TRUE(EfaxKept(1, "first").front());
  EXPECT_TRUE(EfaxKept(1, "second").front());
  const std::vector<std::vector<std::string>> sent = spool_->Transfers("SEND");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0][3], sent[1][3]) << "both on modem " << sent[0][3];
  std::map<std::string, int> tagged;
  for (const hf::JobState& job : Jobs()) ++tagged[job.tag];
  EXPECT_EQ(tagged.size(), 2u);
  for (const auto& [tag, count] : tagged) EXPECT_EQ(count, 1) << tag;
  other.driver.reset();
}

}  // namespace
}  // namespace cas_test
