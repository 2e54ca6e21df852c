#include "monitor/status_poll.h"

#include <gtest/gtest.h>

#include "tests/support/tivora_pc.h"

namespace monitor {
namespace {

using support::TivoraPc;

std::string Filled(const std::string& text) { return (text + std::string(60, ' ')).substr(0, 60); }

// The area as the driver fills it; texts are written raw from their offset,
// so a text longer than its field runs on into the next, as a driver's may.
void PutArea(queue::EventStatus& status, std::size_t offset, const std::string& text) {
  std::uint8_t* area = pc::BytesOf(status);
  std::memcpy(area + offset, text.data(), text.size());
  area[offset + text.size()] = 0;
}
constexpr std::size_t kRemoteId = 218;
constexpr std::size_t kDestination = 239;

class StatusPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench_.Install().resident);
    bench_.ws->Environment().Windows().EnterWindowScreen();
  }
  void Show(std::int16_t status) {
    bench_.cas.statusResult = 0;
    bench_.cas.status.header.status = status;
    bench_.Poll();
  }
  // Puts a known text on both lines first, to see what a run leaves alone.
  void Prime() {
    bench_.cas.status = {};
    PutArea(bench_.cas.status, kDestination, std::string(60, 'P'));
    Show(1);
    bench_.cas.status = {};
  }
  TivoraPc bench_;
};

TEST_F(StatusPoll, EveryStateAndItsLines) {
  struct Case {
    std::int16_t status;
    std::string line1;
    std::string line2;  // "=" : left as it was
  };
  const std::string before = Filled("Fax: " + std::string(55, 'P'));
  const Case cases[] = {
      {0, "Command completed", "Idle"},
      {1, "Waiting...", "Fax: SMITH & CO"},
      {2, "Dialing...", "Fax: SMITH & CO"},
      {4, "Receiving status", "="},
      {5, "Command Aborted", "Idle"},
      {6, "New event...", "="},
      {static_cast<std::int16_t>(0xFFFE), "New event...", "="},  // -2: its low three bits are 6
      {8 + 2, "Dialing...", "Fax: SMITH & CO"},
  };
  for (const Case& c : cases) {
    Prime();
    PutArea(bench_.cas.status, kDestination, "SMITH & CO");
    Show(c.status);
    EXPECT_EQ(bench_.StatusLine(1), Filled(c.line1)) << c.status;
    EXPECT_EQ(bench_.StatusLine(2), c.line2 == "=" ? before : Filled(c.line2)) << c.status;
  }
}

// An event that ended with one of the driver's error codes says so; a
// negative value without a text is still read by its low bits.
TEST_F(StatusPoll, AFailedEventShowsWhyAndToWhom) {
  struct Case {
    std::int16_t status;
    std::string line1;
    std::string line2;
  };
  const Case cases[] = {
      {-1040, "Fax not sent: Phone line dead or remote unit disconnected", "Fax: SMITH & CO"},
      {-645, "Fax not sent: Exceeded maximum dialing retries", "Fax: SMITH & CO"},
      {-4, "Fax not sent: Received data lost", "Fax: SMITH & CO"},
      {-1030, "Fax not sent: Line noise or the local and remote unit don't a", "Fax: SMITH & CO"},
      {-8, "Command completed", "Idle"},  // no such code: its low bits are 0
  };
  for (const Case& c : cases) {
    Prime();
    PutArea(bench_.cas.status, kDestination, "SMITH & CO");
    Show(c.status);
    EXPECT_EQ(bench_.StatusLine(1), Filled(c.line1)) << c.status;
    EXPECT_EQ(bench_.StatusLine(2), Filled(c.line2)) << c.status;
  }
}

TEST_F(StatusPoll, LowBitsSevenChangeNothing) {
  for (std::int16_t status : {std::int16_t{7}, std::int16_t{-1}}) {
    Prime();
    const std::string line1 = bench_.StatusLine(1), line2 = bench_.StatusLine(2);
    Show(status);
    EXPECT_EQ(bench_.StatusLine(1), line1) << status;
    EXPECT_EQ(bench_.StatusLine(2), line2) << status;
  }
}

TEST_F(StatusPoll, NoCurrentEventIsIdle) {
  Prime();
  bench_.cas.statusResult = -1;
  bench_.Poll();
  EXPECT_EQ(bench_.StatusLine(1), Filled("Waiting for event..."));
  EXPECT_EQ(bench_.StatusLine(2), Filled("Idle"));
}

TEST_F(StatusPoll, DriverGoneReplacesLineOneOnly) {
  Prime();
  const std::string line2 = bench_.StatusLine(2);
  bench_.cas.installed = false;
  bench_.Poll();
  EXPECT_EQ(bench_.StatusLine(1), Filled("No fax found"));
  EXPECT_EQ(bench_.StatusLine(2), line2);
  EXPECT_EQ(bench_.cas.statusCalls, 1);  // only Prime's: no status asked without a driver
}

TEST_F(StatusPoll, SendingShowsProgressWithoutFilling) {
  queue::EventStatus& s = bench_.cas.status;
  Prime();
  PutArea(s, kDestination, "SMITH");
  PutArea(s, kRemoteId, "+49 201 1234");
  s.header.pagesDone = 3;
  s.header.totalPages = 10;
  s.file.bytesTransmitted = 12345;
  s.header.connectMinutes = 1;
  s.header.connectSeconds = 7;
  Show(3);
  EXPECT_EQ(bench_.StatusLine(1), Filled("Sending fax to: SMITH  Remote ID: +49 201 1234"));
  const std::string progress = "Pages done: 3/10 Bytes transmitted : 12345  Connected: 01:07";
  EXPECT_EQ(bench_.StatusLine(2), progress);  // exactly 60 characters

  // A shorter progress text leaves the tail of the one before.
  s.header.pagesDone = 1;
  s.header.totalPages = 2;
  s.file.bytesTransmitted = 9;
  Show(3);
  const std::string shorter = "Pages done: 1/2 Bytes transmitted : 9  Connected: 01:07";
  EXPECT_EQ(bench_.StatusLine(2), shorter + progress.substr(shorter.size()));
}

TEST_F(StatusPoll, ConnectTimeAndCuts) {
  struct Case {
    const char* what;
    std::string destination, remoteId;
    std::uint8_t minutes, seconds;
    std::string line1;
    std::string connected;
  };
  const std::string forty(40, 'D');
  const std::string rid25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const std::string rid35 = rid25 + "0123456789";
  const Case cases[] = {
      {"name cut to 30", forty, "R", 7, 5, "Sending fax to: " + forty.substr(0, 30) + "  Remote ID: R", "07:05"},
      {"long minutes", "N", "R", 120, 0, "Sending fax to: N  Remote ID: R", "120:00"},
      // The identification runs on into the name's field, which the
      // destination then begins with; 25 characters are shown whole.
      {"id of 25", "", rid25, 0, 0, "Sending fax to: " + rid25.substr(21) + "  Remote ID: " + rid25, "00:00"},
      {"id of 35", "", rid35, 0, 59,
       "Sending fax to: " + rid35.substr(21) + "  Remote ID: " + rid35.substr(0, 29), "00:59"},
  };
  for (const Case& c : cases) {
    bench_.cas.status = {};
    if (!c.destination.empty()) PutArea(bench_.cas.status, kDestination, c.destination);
    PutArea(bench_.cas.status, kRemoteId, c.remoteId);
    bench_.cas.status.header.connectMinutes = c.minutes;
    bench_.cas.status.header.connectSeconds = c.seconds;
    Show(3);
    EXPECT_EQ(bench_.StatusLine(1), Filled(c.line1.substr(0, 60))) << c.what;
    EXPECT_NE(bench_.StatusLine(2).find("  Connected: " + c.connected), std::string::npos) << c.what;
  }
}

TEST_F(StatusPoll, WaitingAndDialingShowFiftyFiveCharactersOfTheName) {
  Prime();
  const std::string name(80, 'N');  // runs past its field, up to its zero byte
  PutArea(bench_.cas.status, kDestination, name);
  Show(2);
  EXPECT_EQ(bench_.StatusLine(2), "Fax: " + name.substr(0, 55));
}

TEST(StatusPollChain, RunsTheEarlierProcedureAfterEveryRun) {
  TivoraPc bench;
  int calls = 0;
  bench.ws->Environment().Keyboard().SetBackgroundProc([&calls] { ++calls; });
  ASSERT_TRUE(bench.Install().resident);
  bench.ws->Environment().Windows().EnterWindowScreen();
  bench.cas.installed = false;  // "No fax found"
  bench.Poll();
  bench.cas.installed = true;
  bench.cas.status.header.status = 7;  // nothing written
  bench.Poll();
  bench.cas.statusResult = -1;  // no current event
  bench.Poll();
  EXPECT_EQ(calls, 3);
}

TEST(StatusPollChain, WithoutAnEarlierProcedureThePollStillRuns) {
  TivoraPc bench;
  bench.ws->Environment().Keyboard().SetBackgroundProc(nullptr);
  ASSERT_TRUE(bench.Install().resident);
  bench.ws->Environment().Windows().EnterWindowScreen();
  bench.cas.statusResult = -1;
  bench.Poll();
  EXPECT_EQ(bench.StatusLine(1), Filled("Waiting for event..."));
}

}  // namespace
}  // namespace monitor
