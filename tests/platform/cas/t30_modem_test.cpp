// The modem line against fax software nobody here wrote: the workstation's
// driver on one side of the software modem pair, efax on the other.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/cas/lines/modem/modem_carrier.h"
#include "platform/cas/lines/modem/modem_line.h"
#include "platform/cas/lines/modem/serial_port.h"
#include "tests/platform/cas/modem_pair_fixture.h"
#include "tests/support/cas_pc.h"
#include "tests/support/temp_folder.h"
#include "platform/cas/engine/instant_engine.h"

namespace cas_test {

using support::TextAt;

namespace {

TEST(DialCommandTest, KeepsWhatAModemDials) {
  struct Case {
    std::string prefix, dial, command;
  } cases[] = {
      {"", "T0201234567", "T0201234567"},
      {"9,", "P 020-123 (45)", "9,P02012345"},
      {"", "t0,,w5551234#", "T0,,W5551234#"},
      {"", "0201;ATH", "0201T"},  // no second command slips through
  };
  for (const Case& c : cases) EXPECT_EQ(cas::DialCommand(c.prefix, c.dial), c.command) << c.dial;
}

// A modem that is not there, is held by another program, or stays silent is
// named at boot, and each task it fails ends with the line's code; none of
// it waits longer than the modem's few seconds.
TEST(ModemLineTest, AModemThatCannotBeUsedIsToldAtBootAndFailsItsTasks) {
  const support::TempFolder nowhere("cas_nomodem");
  const int master = posix_openpt(O_RDWR | O_NOCTTY);  // a terminal nobody answers on
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string silent = ptsname(master);
  const int held = open(silent.c_str(), O_RDWR | O_NOCTTY);
  struct Case {
    std::string device;
    bool busy;
    std::string told;
    std::int16_t code;
  } cases[] = {
      {(nowhere.Path() / "ttyNONE").string(), false, "No such file or directory", -650},
      {silent, true, "in use by another program", -521},
      {silent, false, "does not answer AT", -647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    support::CasPc pc("cas_nomodem");
    pc.WriteSettings("line = modem " + c.device + "\n");
    pc.HostFile("NOTE.TXT", "A line\r\n");
    if (c.busy) {
      ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    }
    cas::InstallOptions options;
    options.makeLine = cas::MakeLine;
    options.engine = cas::EngineChoice::kInstant;
    ASSERT_TRUE(pc.InstallDriver(options));
    EXPECT_NE(pc.bootMessage.find("CAS: modem " + c.device), std::string::npos) << pc.bootMessage;
    EXPECT_NE(pc.bootMessage.find(c.told), std::string::npos) << pc.bootMessage;
    TaskFile task;
    task.paths = {"C:\\NOTE.TXT"};
    ASSERT_GT(pc.SubmitTask(task), 0);
    dynamic_cast<cas::InstantEngine&>(pc.driver->LineEngine()).RunUntilIdle();
    EXPECT_EQ(Word(pc.CurrentEventArea(), 2), c.code);
    pc.driver.reset();
    if (c.busy) flock(held, LOCK_UN);
  }
  close(held);
  close(master);
}

// A modem played by the test on a terminal: OK to every command but
// dialling (BUSY) and answering (left to the test); it says what it is told.
class ScriptedModem {
 public:
  ScriptedModem() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    device_ = ptsname(master_);
    // Held open, as the modem pair holds its own, so that the driver's
    // closing does not hang the terminal up.
    held_ = open(device_.c_str(), O_RDWR | O_NOCTTY);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedModem() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (held_ >= 0) close(held_);
    if (master_ >= 0) close(master_);
  }
  const std::string& Device() const { return device_; }
  void Say(const std::string& line) {
    const std::string text = "\r\n" + line + "\r\n";
    EXPECT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Commands so far that start with prefix.
  int Count(const std::string& prefix) const {
    const std::lock_guard lock(mutex_);
    int n = 0;
    for (const std::string& c : commands_) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  // Waits (generously) for the first such command.
  bool Heard(const std::string& prefix) const {
    return support::Eventually([&] { return Count(prefix) > 0; });
  }

 private:
  void Serve() {
    std::string line;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[256];
      const ssize_t n = read(master_, buf, sizeof buf);
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '\r') {
          line.push_back(buf[i]);
          continue;
        }
        if (line.rfind("ATD", 0) == 0)
          Say("BUSY");
        else if (line.rfind("AT", 0) == 0 && line != "ATA")
          Say("OK");
        {
          // Heard once answered: what the test says next comes after the answer.
          const std::lock_guard lock(mutex_);
          commands_.push_back(line);
        }
        line.clear();
      }
    }
  }

  int master_ = -1, held_ = -1;
  std::string device_;
  mutable std::mutex mutex_;
  std::vector<std::string> commands_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A driver on the scripted modem, its engine running.
struct ScriptedLine : support::CasPc {
  ScriptedLine(const ScriptedModem& modem, const std::string& settings) : CasPc("cas_rings") {
    WriteSettings("line = modem " + modem.Device() + "\n" + settings);
    HostFile("NOTE.TXT", "A line\r\n");
    cas::InstallOptions options;
    options.makeLine = cas::MakeLine;
    InstallDriver(options);
  }
  std::int16_t Submit() {
    TaskFile task;
    task.paths = {"C:\\NOTE.TXT"};
    return SubmitTask(task);
  }
};

// The modem is set up for fax and left listening; it answers on the ring
// answer-rings says, not before, and a send waits while the call rings and
// is answered, and goes after it.
TEST(ModemRingsTest, TheModemAnswersOnTheSetRingAndASendWaitsForTheCall) {
  ScriptedModem modem;
  ScriptedLine line(modem, "answer-rings = 2\n");
  ASSERT_NE(line.driver, nullptr);
  ASSERT_TRUE(modem.Heard("AT+FCLASS=1"));
  modem.Say("RING");
  ASSERT_GT(line.Submit(), 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // what must not happen meanwhile
  EXPECT_EQ(modem.Count("ATA"), 0);
  EXPECT_EQ(modem.Count("ATD"), 0);
  EXPECT_EQ(Word(line.CurrentEventArea(), 2), cas::kWaiting);
  modem.Say("RING");
  ASSERT_TRUE(modem.Heard("ATA"));
  EXPECT_EQ(modem.Count("ATD"), 0);
  modem.Say("NO CARRIER");  // the caller went before we connected
  EXPECT_TRUE(modem.Heard("ATD"));
}

// Answering is off by default: the modem is not even held between calls.
TEST(ModemRingsTest, WithoutAnswerRingsTheModemIsLeftAlone) {
  ScriptedModem modem;
  ScriptedLine line(modem, "");
  ASSERT_NE(line.driver, nullptr);
  for (int i = 0; i < 3; ++i) modem.Say("RING");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(modem.Count("AT+FCLASS"), 0);
  EXPECT_EQ(modem.Count("ATA"), 0);
}

// A port let go is open to the next program (and to the driver's next
// call) even while something else holds the terminal, as the modem pair
// holds its own.
TEST(SerialPortTest, APortClosedLeavesTheTerminalOpenToOthers) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int held = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  cas::SerialPort port;
  std::string why;
  ASSERT_EQ(port.Open(ptsname(master), 115200, why), cas::kOk) << why;
  int exclusive = 0;
  ASSERT_EQ(ioctl(held, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);  // while it is ours, nobody else gets in
  port.Close();
  ASSERT_EQ(ioctl(held, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  close(held);
  close(master);
}

// The pair alone, spoken to as a fax program would.
class ModemPairLineTest : public ModemPairFixture {
 protected:
  // Whether the port says text within seconds, what it said kept in heard.
  static bool Hears(cas::SerialPort& port, const std::string& text, std::string& heard, int seconds) {
    return support::Eventually([&] {
      bool gone = false;
      heard += port.Read(100, gone);
      return heard.find(text) != std::string::npos;
    }, std::chrono::seconds(seconds));
  }
};

// A fax server resets its modem after every call; a call that rings it
// meanwhile goes on ringing, and the caller hears "NO ANSWER" when nobody
// takes it (the rings used to stop and the caller waited for its own
// time-out, a busy call lost to the server).
TEST_F(ModemPairLineTest, AModemResetWhileItRingsGoesOnRinging) {
  StartPair({"--speed", "10"});
  cas::SerialPort a, b;
  std::string why, heardA, heardB;
  ASSERT_EQ(a.Open(ModemA(), 115200, why), cas::kOk) << why;
  ASSERT_EQ(b.Open(ModemB(), 115200, why), cas::kOk) << why;
  ASSERT_TRUE(a.Write("ATD5550188\r"));
  ASSERT_TRUE(Hears(b, "RING", heardB, 20)) << heardB;
  ASSERT_TRUE(b.Write("ATZ\r"));
  ASSERT_TRUE(Hears(b, "OK", heardB, 5)) << heardB;
  heardB.clear();
  EXPECT_TRUE(Hears(b, "RING", heardB, 20)) << heardB;
  EXPECT_TRUE(Hears(a, "NO ANSWER", heardA, 30)) << heardA;
}

// efax on side B.
class ModemPairTest : public ModemPairFixture {
 protected:
  void SetUp() override {
    if (!Exists("/usr/bin/efax")) GTEST_SKIP() << "efax is not installed (scripts/setup.sh installs it)";
  }
  void StopPeers() override { efax_.reset(); }
  // efax dials from modem B and sends the pages as a TIFF.
  std::vector<Bitmap> EfaxSends() {
    const std::vector<Bitmap> pages = TiffPages(folder_);
    efax_ = ModemPairFixture::EfaxSends(ModemB(), pages);
    return pages;
  }
  // efax answers on modem B and keeps each page it receives as recv.NNN.
  void EfaxAnswers() { efax_ = ModemPairFixture::EfaxAnswers(ModemB()); }
  // The pages efax kept are those the driver drew for NOTE.TXT of pages pages.
  void EfaxKeptAsDrawn(int pages) {
    const std::vector<std::optional<Bitmap>> kept = EfaxKept(pages);
    for (int p = 0; p < pages; ++p) {
      ASSERT_TRUE(kept[p]) << "page " << p + 1;
      EXPECT_EQ(Differing(*kept[p], Sent(root / "NOTE.TXT", p, pages)), 0) << "page " << p + 1;
    }
  }

  std::unique_ptr<Child> efax_;
};

TEST_F(ModemPairTest, ATwoPageTextFaxReachesEfaxAsTheDriverDrewIt) {
  StartPair();
  EfaxAnswers();
  Boot();
  ASSERT_GT(SubmitText(2), 0);
  EXPECT_EQ(Final(150), 0) << Account(folder_ / "recv.out.err");
  EXPECT_EQ(efax_->Wait(30), 0);
  EfaxKeptAsDrawn(2);
}

// Each answer of efax reaches the driver 2.5 s late, its frame still coming
// in when the 3 s the driver waits for an answer to start (T4) are up: the
// flags that began it restart the wait, so the driver hears the answer out
// and never talks over it; the fax goes on the first try.
TEST_F(ModemPairTest, AFarEndSlowToAnswerIsHeardOutNotTalkedOver) {
  StartPair({"--delay-b", "2.5"});
  EfaxAnswers();
  Boot("tries = 1\n");
  ASSERT_GT(SubmitText(2), 0);
  EXPECT_EQ(Final(300), 0) << Account(folder_ / "recv.out.err");
  EXPECT_EQ(efax_->Wait(30), 0);
  EfaxKeptAsDrawn(2);
}

// efax dials the workstation, which answers on the first ring and takes the
// fax as a received event: receiving while the call lasts (a send submitted
// meanwhile waits for it), then in the queue, the inbox and the journal with
// the TIFF's pages bit for bit.
TEST_F(ModemPairTest, ATwoPageTiffFromEfaxIsReceivedAsAnEventWithItsPages) {
  StartPair();
  Boot("answer-rings = 1\nline-speed = 14400\n");
  const std::vector<Bitmap> pages = EfaxSends();
  bool receiving = false;
  std::int16_t send = 0;
  int efax = -1;
  for (int i = 0; i < 180 && efax == -1; ++i) {
    efax = efax_->Wait(1);
    const std::vector<std::uint8_t> now = CurrentEventArea();
    if (Word(now, 2) != cas::kReceiving) continue;
    receiving = true;
    EXPECT_EQ(TextAt(now, 218, 21), "555 0199");
    std::ofstream(root / "NOTE.TXT") << "After the fax\r\n";
    TaskFile task;
    task.paths = {"C:\\NOTE.TXT"};
    if (!send) send = SubmitTask(task);
  }
  EXPECT_EQ(efax, 0) << Account(folder_ / "efax.out.err");
  EXPECT_TRUE(receiving);
  ASSERT_GT(send, 0);
  const std::vector<cas::JournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  const cas::JournalEntry& line = journal.front();
  EXPECT_EQ(line.kind, "receive");
  EXPECT_EQ(line.code, cas::kCompleted);
  EXPECT_EQ(line.pagesDone, 2);
  EXPECT_EQ(line.number, "555 0199");  // a received fax's: who sent it
  ASSERT_EQ(line.files.size(), 2u);
  const std::optional<std::vector<Bitmap>> kept = cas::ReadFaxTiff(line.files.front());
  ASSERT_TRUE(kept && kept->size() == 2u) << line.files.front();
  for (int p = 0; p < 2; ++p) EXPECT_EQ(Differing((*kept)[p], WithEfaxHeader(pages[p])), 0) << "page " << p + 1;
  // The send waited for the line, and now has it.
  EXPECT_TRUE(WaitForEvent([](const StatusReply& a) { return a.Status() == cas::kDialled; }, std::chrono::seconds(10)));
}

// The line goes (the modem pair ends) while page 2 comes in: the event
// ends as a dead line, the page that had come kept in the queue, the inbox
// and the journal.
TEST_F(ModemPairTest, AModemThatGoesMidReceiveEndsTheEventKeepingThePagesIn) {
  StartPair();
  Boot("answer-rings = 1\nline-speed = 14400\n");
  const std::vector<Bitmap> pages = EfaxSends();
  const bool onePage = WaitForEvent(
      [](const StatusReply& a) { return a.Status() == cas::kReceiving && a.PagesDone() == 1; }, std::chrono::seconds(150));
  ASSERT_TRUE(onePage) << Account(folder_ / "efax.out.err");
  pair_->Stop();
  const std::vector<cas::JournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  const cas::JournalEntry& line = journal.front();
  EXPECT_EQ(line.kind, "receive");
  EXPECT_EQ(line.code, cas::kLineDead);
  EXPECT_EQ(line.pagesDone, 1);
  ASSERT_EQ(line.files.size(), 2u);
  const std::optional<std::vector<Bitmap>> kept = cas::ReadFaxTiff(line.files.front());
  ASSERT_TRUE(kept && kept->size() == 1u) << line.files.front();
  EXPECT_EQ(Differing(kept->front(), WithEfaxHeader(pages[0])), 0);
}

// The workstation's modem hears nothing of efax's first training (the pair
// loses it) and answers nothing; efax says its command (DCS) again and
// trains again, and the workstation takes the fax.
TEST_F(ModemPairTest, ATrainingTheWorkstationDidNotHearIsTakenWhenEfaxTrainsAgain) {
  StartPair({"--lose-training", "14400"});
  Boot("answer-rings = 1\nline-speed = 14400\necm = no\n");
  const std::vector<Bitmap> pages = EfaxSends();
  EXPECT_EQ(efax_->Wait(180), 0) << Account(folder_ / "efax.out.err");
  const std::vector<cas::JournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  const cas::JournalEntry& line = journal.front();
  EXPECT_EQ(line.code, cas::kCompleted) << Account(folder_ / "efax.out.err");
  EXPECT_EQ(line.pagesDone, 2);
  ASSERT_EQ(line.files.size(), 2u);
  const std::optional<std::vector<Bitmap>> kept = cas::ReadFaxTiff(line.files.front());
  ASSERT_TRUE(kept && kept->size() == 2u) << line.files.front();
  for (int p = 0; p < 2; ++p) EXPECT_EQ(Differing((*kept)[p], WithEfaxHeader(pages[p])), 0) << "page " << p + 1;
}

// Error correction through Class 1 modems: the frames go in data mode at the
// page's speed, and a noisy line spoils some, which go again.
TEST_F(ModemPairTest, WithErrorCorrectionPagesCrossANoisyPairWhole) {
  StartPair({"--line-type", "local", "--clicks", "20"});
  std::unique_ptr<modem_pair::AnsweringStation> station = Station("station.tif");
  ASSERT_TRUE(station->Ready());
  Boot("line-speed = 14400\n");
  ASSERT_GT(SubmitText(2), 0);
  EXPECT_EQ(Final(300), 0);
  support::Eventually([&] { return station->Ended(); }, std::chrono::seconds(30));
  EXPECT_EQ(station->Result(), cas::kCompleted);
  EXPECT_GT(station->FramesResent(), 0);
  EXPECT_EQ(PagesAsDrawn(folder_ / "station.tif", 2), 2);
}

// The line pulled (the modem pair gone) in the middle of a page: the try
// ends as a dead line, shown as such and journalled, and the send is tried
// again as the retry settings say, from the page that was not confirmed,
// until its tries are used up.
TEST_F(ModemPairTest, PullingTheLineMidPageEndsTheTryAndTheSendIsTriedAgain) {
  StartPair();
  std::unique_ptr<modem_pair::AnsweringStation> station = Station("first.tif");
  ASSERT_TRUE(station->Ready());
  Boot("tries = 2\nretry-minutes = 1\n");
  const std::int16_t handle = SubmitText(3, 40);
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(WaitMidPage(1));
  pair_->Kill();
  // Waiting for its next try, a minute on.
  EXPECT_TRUE(WaitFor([](const StatusReply& a) { return a.Status() == cas::kWaiting; }, 30));
  std::vector<cas::JournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].outcome, cas::JournalOutcome::kRetry);
  EXPECT_EQ(journal[0].code, cas::kLineDead);
  EXPECT_EQ(journal[0].text, "Phone line dead or remote unit disconnected");
  EXPECT_EQ(journal[0].pagesDone, 1);
  station.reset();

  StartPair();
  station = Station("second.tif");
  ASSERT_TRUE(station->Ready());
  machine.Clock().Advance(std::chrono::minutes(1));
  // The second call goes on from page 2, and its line is pulled too.
  ASSERT_TRUE(WaitMidPage(1));
  pair_->Kill();
  EXPECT_EQ(Final(30), cas::kLineDead);
  journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[1].outcome, cas::JournalOutcome::kEnded);
  EXPECT_EQ(journal[1].code, cas::kLineDead);
  EXPECT_EQ(journal[1].tries, 2);
  EXPECT_EQ(journal[1].pagesDone, 1);
}

// Quitting the workstation during a long call on the modem: the driver
// stops at once, hangs the modem up and lets go of it.
TEST_F(ModemPairTest, StoppingTheDriverDuringALongCallEndsItAtOnce) {
  StartPair();
  std::unique_ptr<modem_pair::AnsweringStation> station = Station("long.tif");
  ASSERT_TRUE(station->Ready());
  Boot();
  ASSERT_GT(SubmitText(50, 40), 0);
  ASSERT_TRUE(WaitMidPage(1));
  const auto start = std::chrono::steady_clock::now();
  driver.reset();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("stop_ms", static_cast<int>(seconds * 1000));
  // It takes about a second; the call itself would take minutes, so a
  // bound far above the one second still tells the two apart on a loaded
  // machine.
  EXPECT_LT(seconds, 10.0);
  cas::SerialPort port;
  std::string why;
  EXPECT_EQ(port.Open((folder_ / "modem-a").string(), 115200, why), cas::kOk) << why;
}

}  // namespace
}  // namespace cas_test
