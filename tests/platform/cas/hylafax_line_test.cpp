// The office fax server as the workstation's line, against a real hfaxd and
// faxq on a spool of the test's own and no modem, so that jobs wait there:
// a send becomes one job with its pages and send time, followed, killed by a
// cancel, found again after a restart and never made twice; a server that
// cannot be used leaves the task waiting with the reason; a job no task
// waits for is killed; a received fax is taken once, by the desk it is for.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <iterator>

#include "platform/cas/driver/journal.h"
#include "platform/cas/inbox/inbox_files.h"
#include "platform/cas/lines/hylafax/hylafax_client.h"
#include "platform/cas/lines/hylafax/hylafax_intake.h"
#include "platform/cas/lines/hylafax/hylafax_jobs.h"
#include "platform/cas/lines/hylafax/hylafax_reference.h"
#include "platform/cas/lines/line_factory.h"
#include "platform/cas/pages/fax_tiff.h"
#include "queue/cas_error_text.h"
#include "tests/platform/cas/hylafax_spool.h"
#include "tests/support/cas_pc.h"
#include "tests/support/bitmaps.h"
#include "tests/support/host_files.h"
#include "tests/support/test_date.h"

namespace cas_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace hf = cas::hylafax;
using support::StatusReply;
using support::TaskFile;

// crypt("s3cret", "ab"), as hosts.hfaxd keeps a password.
constexpr const char* kSecretHash = "abhWCwoTZY2c6";

// The fax user's group, whose id a desk that takes received faxes has.
gid_t FaxGroup() {
  const group* g = getgrnam("uucp");
  return g ? g->gr_gid : 0;
}

// One workstation (its own C: folder) whose line is the test's server.
struct Desk : support::CasPc {
  explicit Desk(const std::string& name) : CasPc(name) {}

  // settings: more lines of CAS.INI.
  bool Boot(int port, const std::string& settings) {
    WriteSettings("line = hylafax 127.0.0.1:" + std::to_string(port) +
                  "\nhylafax-poll-seconds = 1\nhylafax-connect-seconds = 5\nsender-name = DESK\nfax-id = 555 0100\n" +
                  settings);
    machine.Clock().SetFixed(support::kTestDate);
    cas::InstallOptions options;
    options.makeLine = cas::MakeLine;
    options.hooks.codeTexts = [](cas::Code code) { return queue::CasErrorText(code); };
    options.inbox = cas::MakeInboxFiles();
    options.inboxFolder = root / "Inbox";
    options.hooks.notice = [this](const std::string& line) { notices.push_back(line); };
    return InstallDriver(options);
  }
  // A workstation stopped as a shutdown or crash stops it: its queue stays.
  void Stop() { driver.reset(); }
  // What the DOS screen was told so far (an INT 2Fh call brings it).
  std::string Told() {
    CurrentEventArea();
    std::string all;
    for (const std::string& line : notices) all += line + "\n";
    return all;
  }
  // A text of pages pages to number, at a time (DOS packed) or now.
  std::int16_t SendText(int pages, std::uint16_t date = 0, std::uint16_t time = 0) {
    std::string text;
    for (int p = 1; p <= pages; ++p) text += (p > 1 ? "\f" : "") + std::string("Page ") + std::to_string(p) + "\r\n";
    HostFile("NOTE.TXT", text);
    TaskFile task;
    task.dial = "5550100";
    task.date = date;
    task.time = time;
    task.paths = {"C:\\NOTE.TXT"};
    return SubmitTask(task);
  }
  cas::Event Event(std::int16_t handle) { return *driver->Snapshot(static_cast<std::uint16_t>(handle)); }
  // The event's control file on disk, changed as a stop at the wrong
  // moment would have left it.
  void WriteReference(std::int16_t handle, const std::string& text) {
    ChangeControl(handle, [&](std::vector<std::uint8_t>& bytes) {
      std::fill(bytes.begin() + 59, bytes.begin() + 124, 0);
      support::PutText(bytes, 59, text);
    });
  }
  void WriteStatus(std::int16_t handle, cas::Code status) {
    ChangeControl(handle, [&](std::vector<std::uint8_t>& bytes) { support::PutWord(bytes, 2, static_cast<std::uint16_t>(status)); });
  }
  template <typename Change>
  void ChangeControl(std::int16_t handle, Change change) {
    char name[32];
    std::snprintf(name, sizeof name, "CAS/QUEUE/E%05d.CTL", handle);
    const std::string file = support::ReadFile(root / name);
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    ASSERT_GE(bytes.size(), 383u);
    change(bytes);
    HostFile(name, bytes);
  }
  std::optional<hf::JobReference> Reference(std::int16_t handle) {
    return hf::ParseReference(Event(handle).header.lineReference.Str());
  }
  std::vector<cas::JournalEntry> Journal() { return cas::ReadJournal(driver->JournalPath()); }
  // The journal's lines, once it has count of them.
  std::vector<cas::JournalEntry> JournalOf(std::size_t count) {
    std::vector<cas::JournalEntry> journal;
    support::Eventually([&] { return (journal = Journal()).size() >= count; }, 30s);
    return journal;
  }
  // The prefix of the workstation's tags on the server, once its line has made it.
  std::string Prefix() {
    std::string prefix;
    support::Eventually([&] { return !(prefix = support::ReadFile(root / "CAS/QUEUE/REMOTE/HYLAFAX.ID")).empty(); });
    return prefix.substr(0, prefix.find('\n'));
  }

  std::vector<std::string> notices;
};

class HylafaxLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = HylafaxSpool::Skipped(); !why.empty()) GTEST_SKIP() << why;
    HylafaxSpool::Options options;
    options.clients = {"^bob@:1002::", std::string("^alice@:1001:") + kSecretHash + ":",
                       "^desk1@:" + std::to_string(FaxGroup()) + "::", "^desk2@:" + std::to_string(FaxGroup()) + "::"};
    spool_ = std::make_unique<HylafaxSpool>(options);
    ASSERT_TRUE(spool_->StartHfaxd() && spool_->StartFaxq()) << spool_->Logs();
  }
  // The server's jobs, listed as a client sees them.
  std::vector<hf::JobState> Jobs(const std::string& user = "bob") {
    hf::Client client(10s);
    if (!client.Connect("127.0.0.1", spool_->Port()) || !client.Login(user, "")) return {};
    return hf::ListJobs(client).value_or(std::vector<hf::JobState>{});
  }
  // The one job tagged as the event's reference says, once the server has it.
  std::optional<hf::JobState> JobOf(Desk& desk, std::int16_t handle) {
    std::optional<hf::JobState> found;
    support::Eventually([&] {
      const std::optional<hf::JobReference> reference = desk.Reference(handle);
      if (!reference || reference->job == 0) return false;
      for (const hf::JobState& job : Jobs())
        if (job.id == reference->job && job.tag == reference->tag) found = job;
      return found.has_value();
    }, 30s);
    return found;
  }
  int JobsTagged(const std::string& tag) {
    int count = 0;
    for (const hf::JobState& job : Jobs())
      count += job.tag == tag;
    return count;
  }

  // A received fax in the server's queue, as faxgetty leaves it there with
  // RecvFileMode 0664; its pages.
  std::vector<cas::Bitmap> Received(const std::string& file) {
    std::vector<cas::Bitmap> pages(2, cas::Bitmap(cas::kFaxWidth, 400));
    pages[0].FillRect(0, 0, cas::kFaxWidth - 1, 49);
    pages[1].FillRect(0, 350, cas::kFaxWidth - 1, 399);
    const fs::path path = spool_->Root() / "recvq" / file;
    EXPECT_TRUE(cas::WriteFaxTiff(path, pages));
    spool_->GiveToFaxUser();
    chmod(path.c_str(), 0664);
    return pages;
  }
  mode_t Mode(const std::string& file) {
    struct stat info {};
    stat((spool_->Root() / "recvq" / file).c_str(), &info);
    return info.st_mode & 0777;
  }

  std::unique_ptr<HylafaxSpool> spool_;
};

TEST_F(HylafaxLineTest, ASendIsOneJobOnTheServerWithItsPagesAndSendTimeAndWaitsThere) {
  Desk desk("hylafax_desk");
  ASSERT_TRUE(desk.Boot(spool_->Port(), "hylafax-user = bob\n")) << desk.bootMessage;
  // Due at 10:07 on the test day, an hour after the machine's clock.
  const std::int16_t handle = desk.SendText(2, support::PackDate(2026, 4, 3), support::PackTime(10, 7));
  ASSERT_GT(handle, 0);
  const std::optional<hf::JobState> job = JobOf(desk, handle);
  ASSERT_TRUE(job) << spool_->Logs();
  EXPECT_EQ(job->owner, "bob");
  EXPECT_EQ(job->phase, hf::JobState::Phase::kWaiting) << job->letter;
  const std::string queued = spool_->JobFile(job->id);
  EXPECT_NE(queued.find("number:5550100"), std::string::npos) << queued;
  EXPECT_NE(queued.find("receiver:HEAD OFFICE"), std::string::npos) << queued;
  // The send time is as far ahead of the real clock as the task is of the machine's.
  ASSERT_EQ(queued.rfind("tts:", 0), 0u) << queued;
  const long ahead = std::stol(queued.substr(4)) - static_cast<long>(time(nullptr));
  EXPECT_GT(ahead, 3600 - 120) << queued;
  EXPECT_LT(ahead, 3600 + 60) << queued;
  // The document went up as one TIFF of the two pages.
  const std::size_t tiff = queued.find("tiff:0::");
  ASSERT_NE(tiff, std::string::npos) << queued;
  const std::string document = queued.substr(tiff + 8, queued.find('\n', tiff + 8) - tiff - 8);
  const std::optional<std::vector<cas::Bitmap>> pages = cas::ReadFaxTiff(spool_->Root() / document);
  ASSERT_TRUE(pages) << document;
  EXPECT_EQ(pages->size(), 2u);
  // Meanwhile the task waits in the workstation's queue, as it does on the server.
  EXPECT_EQ(desk.Event(handle).Status(), cas::kWaiting);
  EXPECT_EQ(desk.Event(handle).queue, cas::QueueId::kTask);
}

// rixo cancel of a task whose job waits on the server kills the job there.
TEST_F(HylafaxLineTest, ACancelledTaskKillsItsJobOnTheServer) {
  Desk desk("hylafax_desk");
  ASSERT_TRUE(desk.Boot(spool_->Port(), "hylafax-user = bob\n")) << desk.bootMessage;
  const std::int16_t handle = desk.SendText(1, support::PackDate(2026, 4, 3), support::PackTime(10, 7));
  const std::optional<hf::JobState> job = JobOf(desk, handle);
  ASSERT_TRUE(job) << spool_->Logs();
  EXPECT_EQ(desk.driver->Cancel(static_cast<std::uint16_t>(handle)), cas::kOk);
  std::vector<hf::JobState> jobs;
  EXPECT_TRUE(support::Eventually([&] {
    jobs = Jobs();
    return std::any_of(jobs.begin(), jobs.end(), [&](const hf::JobState& j) {
      return j.id == job->id && j.phase == hf::JobState::Phase::kFailed;
    });
  }, 20s)) << spool_->Logs();
  const std::vector<cas::JournalEntry> journal = desk.JournalOf(1);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].code, cas::kAborted);
  EXPECT_EQ(journal[0].note, "cancelled before it started");
}

// A workstation stopped and started again follows the job its event names;
// one stopped between the job's submission and its id reaching the queue
// finds it by its tag; one stopped while a modem of the server dialled it
// takes it up as waiting again, no try counted. None makes it again.
TEST_F(HylafaxLineTest, ARestartedWorkstationFindsItsJobAgainAndNeverMakesItTwice) {
  struct Case {
    const char* name;
    bool idLost;
    bool dialling;
  } cases[] = {{"the id in the queue", false, false}, {"the id lost", true, false}, {"cut off dialling", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Desk desk("hylafax_restart");
    ASSERT_TRUE(desk.Boot(spool_->Port(), "hylafax-user = bob\n")) << desk.bootMessage;
    const std::int16_t handle = desk.SendText(1, support::PackDate(2026, 4, 3), support::PackTime(10, 7));
    const std::optional<hf::JobState> job = JobOf(desk, handle);
    ASSERT_TRUE(job) << spool_->Logs();
    const hf::JobReference reference = *desk.Reference(handle);
    desk.Stop();
    if (c.idLost) desk.WriteReference(handle, hf::ReferenceText({0, reference.tag}));
    if (c.dialling) desk.WriteStatus(handle, cas::kDialled);
    ASSERT_TRUE(desk.Boot(spool_->Port(), "hylafax-user = bob\n")) << desk.bootMessage;
    if (c.dialling) {
      EXPECT_NE(desk.bootMessage.find("followed again"), std::string::npos) << desk.bootMessage;
    }
    EXPECT_TRUE(support::Eventually([&] { return desk.Reference(handle) == reference; }, 20s));
    // A few turns of the line later, still the one job.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(JobsTagged(reference.tag), 1) << spool_->Logs();
    EXPECT_EQ(desk.Event(handle).Status(), cas::kWaiting);
    EXPECT_EQ(desk.Event(handle).tries, 0);
    EXPECT_TRUE(desk.Journal().empty());
  }
}

// A server that is not there, a login it refuses and a password file others
// may read: the task waits, its reason in the journal and (as the line's
// code) on the status window, and nothing is on the server. Once the server
// can be used, the next try makes the job.
TEST_F(HylafaxLineTest, AServerThatCannotBeUsedLeavesTheTaskWaitingWithTheReason) {
  struct Case {
    const char* name;
    const char* password;  // the password file's content
    mode_t mode;
    bool serverDown;
    cas::Code code;
    const char* why;       // in the journal's note
  } cases[] = {
      {"server down", "s3cret", 0600, true, cas::kBoardTimeout, "cannot reach the fax server 127.0.0.1:"},
      {"login refused", "wrong", 0600, false, cas::kAccessDenied, "refused the login of alice"},
      {"password file open", "s3cret", 0644, false, cas::kAccessDenied, "may be read by others (mode 0644)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Desk desk("hylafax_trouble");
    const fs::path password = desk.root / "password";
    support::WriteFile(password, c.password);
    chmod(password.c_str(), c.mode);
    if (c.serverDown) spool_->Stop();
    ASSERT_TRUE(desk.Boot(spool_->Port(), "hylafax-user = alice\nhylafax-password-file = " + password.string() +
                                              "\nretry-minutes = 2\n"));
    if (c.mode != 0600) {
      EXPECT_NE(desk.bootMessage.find("chmod 600 it"), std::string::npos) << desk.bootMessage;
    }
    const std::int16_t handle = desk.SendText(1);
    const std::vector<cas::JournalEntry> journal = desk.JournalOf(1);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].outcome, cas::JournalOutcome::kRetry);
    EXPECT_EQ(journal[0].code, c.code);
    EXPECT_NE(journal[0].note.find(c.why), std::string::npos) << journal[0].note;
    EXPECT_NE(journal[0].note.find("next try 2026-04-03 09:09"), std::string::npos) << journal[0].note;
    EXPECT_EQ(journal[0].note.find("s3cret"), std::string::npos) << journal[0].note;
    EXPECT_EQ(desk.Event(handle).Status(), cas::kWaiting);
    EXPECT_EQ(desk.Event(handle).tries, 0);
    EXPECT_EQ(StatusReply({0, 0, desk.CurrentEventArea()}).Status(), c.code);
    EXPECT_NE(desk.Told().find(c.why), std::string::npos) << desk.Told();
    // Put right: the line can be used again, and once the retry time has
    // come, the job is made.
    if (c.serverDown) {
      ASSERT_TRUE(spool_->StartHfaxd() && spool_->StartFaxq());
    }
    support::WriteFile(password, "s3cret");
    chmod(password.c_str(), 0600);
    EXPECT_TRUE(support::Eventually([&] { return desk.Told().find("can be used again") != std::string::npos; }, 20s));
    EXPECT_EQ(StatusReply({0, 0, desk.CurrentEventArea()}).Status(), cas::kWaiting);
    desk.machine.Clock().SetFixed({2026, 4, 3, 9, 10, 0});
    ASSERT_TRUE(JobOf(desk, handle)) << desk.Told();
  }
}

// A job of the workstation that no task waits for any more (its task was
// cancelled while the server could not be told) is killed; another's is not.
TEST_F(HylafaxLineTest, AJobNoTaskWaitsForIsKilled) {
  Desk desk("hylafax_desk");
  ASSERT_TRUE(desk.Boot(spool_->Port(), "hylafax-user = bob\n")) << desk.bootMessage;
  const std::string prefix = desk.Prefix();
  ASSERT_EQ(prefix.size(), 8u);
  hf::Client client(10s);
  ASSERT_TRUE(client.Connect("127.0.0.1", spool_->Port()) && client.Login("bob", ""));
  std::vector<std::uint8_t> tiff;
  {
    const fs::path page = desk.root / "page.tif";
    ASSERT_TRUE(cas::WriteFaxTiff(page, {cas::Bitmap(cas::kFaxWidth, 100)}));
    const std::string bytes = support::ReadFile(page);
    tiff.assign(bytes.begin(), bytes.end());
  }
  hf::JobRequest request;
  request.number = "5550100";
  request.fromUser = "test";
  request.sendTime = "NOW";
  request.tag = prefix + "-9-00000001";
  const std::optional<int> orphan = hf::SubmitJob(client, request, tiff);
  request.tag = "another-desk-9-00000001";
  const std::optional<int> other = hf::SubmitJob(client, request, tiff);
  ASSERT_TRUE(orphan && other) << client.Why();
  std::optional<hf::JobState> killed, kept;
  EXPECT_TRUE(support::Eventually([&] {
    killed = hf::FindJob(client, *orphan);
    return killed && killed->phase == hf::JobState::Phase::kFailed;
  }, 20s)) << spool_->Logs();
  kept = hf::FindJob(client, *other);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->phase, hf::JobState::Phase::kWaiting);
}

// Two desks on one server, under the same login even, sending at once:
// each queue holds its own tasks alone, each task is one job of its own on
// the server, made without a try lost (hfaxd refuses a job number asked
// for while another session takes one: it is asked for again), a desk
// started again follows its own jobs and leaves the other's, and a cancel
// on one desk kills its job alone.
TEST_F(HylafaxLineTest, TwoDesksOnOneServerEachFollowOnlyTheirOwnJobs) {
  Desk one("hylafax_one"), two("hylafax_two");
  ASSERT_TRUE(one.Boot(spool_->Port(), "hylafax-user = bob\n")) << one.bootMessage;
  ASSERT_TRUE(two.Boot(spool_->Port(), "hylafax-user = bob\n")) << two.bootMessage;
  ASSERT_NE(one.Prefix(), two.Prefix());
  const std::uint16_t date = support::PackDate(2026, 4, 3), time = support::PackTime(10, 7);
  // The same handles on both desks: only the desk's own tag tells the jobs apart.
  const std::vector<std::int16_t> ofOne{one.SendText(1, date, time), one.SendText(2, date, time)};
  const std::vector<std::int16_t> ofTwo{two.SendText(1, date, time)};
  ASSERT_EQ(ofOne[0], ofTwo[0]);
  std::map<int, std::string> jobs;  // id -> the desk's prefix
  for (auto [desk, handles] : {std::pair{&one, ofOne}, std::pair{&two, ofTwo}})
    for (const std::int16_t handle : handles) {
      const std::optional<hf::JobState> job = JobOf(*desk, handle);
      ASSERT_TRUE(job) << spool_->Logs();
      EXPECT_EQ(job->tag.rfind(desk->Prefix() + "-", 0), 0u) << job->tag;
      jobs[job->id] = desk->Prefix();
    }
  EXPECT_EQ(jobs.size(), 3u);
  EXPECT_TRUE(one.Journal().empty());
  EXPECT_TRUE(two.Journal().empty());
  EXPECT_EQ(one.driver->Events().size(), 2u);
  EXPECT_EQ(two.driver->Events().size(), 1u);
  const auto waiting = [&](const std::string& prefix) {
    int count = 0;
    for (const hf::JobState& job : Jobs())
      count += jobs.contains(job.id) && jobs[job.id] == prefix && job.phase == hf::JobState::Phase::kWaiting;
    return count;
  };
  one.Stop();
  ASSERT_TRUE(one.Boot(spool_->Port(), "hylafax-user = bob\n")) << one.bootMessage;
  std::this_thread::sleep_for(3s);  // a few turns of both lines
  EXPECT_EQ(waiting(one.Prefix()), 2) << spool_->Logs();
  EXPECT_EQ(waiting(two.Prefix()), 1) << spool_->Logs();
  EXPECT_EQ(Jobs().size(), 3u);
  EXPECT_EQ(two.driver->Cancel(static_cast<std::uint16_t>(ofTwo[0])), cas::kOk);
  EXPECT_TRUE(support::Eventually([&] { return waiting(two.Prefix()) == 0; }, 20s)) << spool_->Logs();
  EXPECT_EQ(waiting(one.Prefix()), 2);
  for (const std::int16_t handle : ofOne) EXPECT_EQ(one.Event(handle).Status(), cas::kWaiting);
  EXPECT_TRUE(one.Journal().empty());
}

// Two desks of the fax user's group, both taking every fax: the fax comes
// into one of them once, into its receive queue and inbox, and is marked
// taken on the server. A desk outside the group cannot take it, and says so.
TEST_F(HylafaxLineTest, AReceivedFaxIsTakenOnceByOneDesk) {
  const std::vector<cas::Bitmap> pages = Received("fax000000001.tif");
  Desk one("hylafax_one"), two("hylafax_two"), outside("hylafax_outside");
  ASSERT_TRUE(outside.Boot(spool_->Port(), "hylafax-user = bob\nhylafax-receive = all\n"));
  EXPECT_TRUE(support::Eventually([&] { return outside.Told().find("does not let bob take") != std::string::npos; },
                                  20s)) << outside.Told();
  EXPECT_EQ(Mode("fax000000001.tif"), 0664u);
  ASSERT_TRUE(one.Boot(spool_->Port(), "hylafax-user = desk1\nhylafax-receive = all\n"));
  ASSERT_TRUE(two.Boot(spool_->Port(), "hylafax-user = desk2\nhylafax-receive = all\n"));
  std::vector<cas::JournalEntry> taken;
  ASSERT_TRUE(support::Eventually([&] {
    taken = one.Journal();
    for (const cas::JournalEntry& line : two.Journal()) taken.push_back(line);
    return !taken.empty();
  }, 30s)) << spool_->Logs();
  std::this_thread::sleep_for(3s);
  std::string lines;
  for (Desk* desk : {&one, &two, &outside})
    for (const cas::JournalEntry& l : desk->Journal())
      lines += desk->root.filename().string() + ": " + l.kind + " " + std::to_string(l.code) + " " + l.note + "\n";
  EXPECT_EQ(one.Journal().size() + two.Journal().size() + outside.Journal().size(), 1u) << lines;
  const cas::JournalEntry& line = taken.front();
  EXPECT_EQ(line.kind, "receive");
  EXPECT_EQ(line.code, cas::kCompleted);
  EXPECT_EQ(line.pagesDone, 2);
  ASSERT_EQ(line.files.size(), 2u);  // TIFF and PDF
  const std::optional<std::vector<cas::Bitmap>> kept = cas::ReadFaxTiff(line.files.front());
  ASSERT_TRUE(kept && kept->size() == 2u) << line.files.front();
  for (int p = 0; p < 2; ++p) EXPECT_EQ(support::Differing((*kept)[p], pages[p]), 0) << "page " << p + 1;
  EXPECT_EQ(Mode("fax000000001.tif"), 0640u);
}

// Two desks saw the fax new at the same moment and both changed its mode:
// the one whose mark the server keeps takes it, the other passes it by
// (here the other desk's mark is there already).
TEST_F(HylafaxLineTest, AFaxAnotherDeskMarkedFirstIsNotTakenAgain) {
  Received("fax000000001.tif");
  Received("fax000000002.tif");
  support::WriteFile(spool_->Root() / hf::TakenMark("fax000000001.tif"), "another-desk\n");
  spool_->GiveToFaxUser();
  Desk desk("hylafax_second");
  ASSERT_TRUE(desk.Boot(spool_->Port(), "hylafax-user = desk1\nhylafax-receive = all\n"));
  const std::vector<cas::JournalEntry> journal = desk.JournalOf(1);
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(desk.Journal().size(), 1u);
  EXPECT_EQ(journal[0].kind, "receive");
  EXPECT_EQ(support::ReadFile(spool_->Root() / hf::TakenMark("fax000000001.tif")), "another-desk\n");
  EXPECT_EQ(support::ReadFile(spool_->Root() / hf::TakenMark("fax000000002.tif")), desk.Prefix() + "\n");
}

// hylafax-receive names modems: a fax is taken by the desk of the modem
// that took it, as the server's session log tells.
TEST_F(HylafaxLineTest, AReceivedFaxIsTakenByTheDeskOfItsModem) {
  Received("fax000000001.tif");
  std::ofstream(spool_->Root() / "log" / "c000000007")
      << "Jan 04 01:05:17.45: [19426]: ANSWER: FAX CONNECTION  DEVICE '/dev/ttyS1'\n"
         "Jan 04 01:05:31.75: [19426]: RECV FAX (000000007): recvq/fax000000001.tif from 555 0199, route to "
         "<unspecified>, 2 pages in 0:00:14\n";
  spool_->GiveToFaxUser();
  Desk other("hylafax_ttys2"), mine("hylafax_ttys1");
  ASSERT_TRUE(other.Boot(spool_->Port(), "hylafax-user = desk2\nhylafax-receive = ttyS2 ttyS3\n"));
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(other.Journal().empty());
  EXPECT_EQ(Mode("fax000000001.tif"), 0664u);
  ASSERT_TRUE(mine.Boot(spool_->Port(), "hylafax-user = desk1\nhylafax-receive = /dev/ttyS1\n"));
  const std::vector<cas::JournalEntry> journal = mine.JournalOf(1);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].kind, "receive");
  EXPECT_EQ(journal[0].pagesDone, 2);
}

}  // namespace
}  // namespace cas_test
