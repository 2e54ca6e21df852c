// The user's view: a document handed to the monitor goes to the real CAS
// driver, and the status window follows the call while the line works.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/environment.h"
#include "platform/cas/driver/journal.h"

#include "tests/support/tivora_pc.h"

namespace monitor {
namespace {

using support::CasChoice;
using support::TivoraPc;

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Polls, steps the line, polls again, until the driver has nothing left to
// do; the distinct first lines in the order they were shown.
std::vector<std::string> WatchCall(TivoraPc& bench, std::vector<std::string>* secondLines = nullptr) {
  std::vector<std::string> shown;
  auto look = [&] {
    bench.Poll();
    const std::string line = Trimmed(bench.StatusLine(1));
    if (shown.empty() || shown.back() != line) {
      shown.push_back(line);
      if (secondLines) secondLines->push_back(bench.StatusLine(2));
    }
  };
  look();
  for (int i = 0; i < 200 && bench.Engine().Step(); ++i) look();
  look();
  return shown;
}

class FaxWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    MonitorSettings s{};
    s.senderName.Assign("ACME SALES");
    s.pageDirectory.Assign("C:\\RIXO\\PAGES\\");
    bench_.WriteSettings(s);
    ASSERT_TRUE(bench_.Install().resident);
    bench_.ws->Environment().Windows().EnterWindowScreen();
  }
  TivoraPc bench_{CasChoice::kReal};
};

TEST_F(FaxWatch, HandedOverDocumentIsDialledSentAndCompleted) {
  bench_.Poll();
  EXPECT_EQ(Trimmed(bench_.StatusLine(1)), "Waiting for event...");
  EXPECT_EQ(Trimmed(bench_.StatusLine(2)), "Idle");

  support::WriteFile(bench_.C("RIXO/PAGES/P1.PAG"), "Dear Sir,\r\nthe offer stands.\r\n");
  support::WriteFile(bench_.C("RIXO/PAGES/P2.PAG"), "Yours,\r\nACME\r\n");
  bench_.WriteDocument("OFFER.FAX", 2, {"P1", "P2"});
  bench_.HandOver("OFFER", "5551234@Smith");

  std::vector<std::string> second;
  const std::vector<std::string> shown = WatchCall(bench_, &second);
  auto at = [&](const std::string& prefix) {
    return std::find_if(shown.begin(), shown.end(), [&](const std::string& s) { return s.starts_with(prefix); });
  };
  const auto dialing = at("Dialing...");
  const auto sending = at("Sending fax to: Smith  Remote ID: ");
  const auto done = at("Command completed");
  ASSERT_NE(dialing, shown.end()) << ::testing::PrintToString(shown);
  ASSERT_NE(sending, shown.end()) << ::testing::PrintToString(shown);
  ASSERT_NE(done, shown.end()) << ::testing::PrintToString(shown);
  EXPECT_LT(dialing, sending);
  EXPECT_LT(sending, done);
  EXPECT_EQ(Trimmed(second[static_cast<std::size_t>(dialing - shown.begin())]), "Fax: Smith");
  EXPECT_TRUE(second[static_cast<std::size_t>(sending - shown.begin())].starts_with("Pages done: "));
  EXPECT_EQ(Trimmed(second[static_cast<std::size_t>(done - shown.begin())]), "Idle");
}

// The driver's stations of the default settings: a number ending in 999 is
// refused by the exchange, one ending in 555 is busy and tried again later.
TEST_F(FaxWatch, AFailedSendSaysSoAndABusyOneWaitsForItsNextTry) {
  support::WriteFile(bench_.C("RIXO/PAGES/P1.PAG"), "Dear Sir,\r\n");
  bench_.WriteDocument("OFFER.FAX", 1, {"P1"});
  bench_.HandOver("OFFER", "0201999@Smith");
  std::vector<std::string> second;
  std::vector<std::string> shown = WatchCall(bench_, &second);
  EXPECT_EQ(shown.back(), "Fax not sent: Bad phone number");
  EXPECT_EQ(Trimmed(second.back()), "Fax: Smith");
  bench_.Poll();  // the failure stays in view
  EXPECT_EQ(Trimmed(bench_.StatusLine(1)), "Fax not sent: Bad phone number");
  // The host gives the driver's journal the same words.
  const std::vector<cas::JournalEntry> journal = cas::ReadJournal(bench_.ws->Driver()->JournalPath());
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].text, "Bad phone number");
  EXPECT_EQ(journal[0].destination, "Smith");

  // The next call replaces the failure as soon as it dials, and what its
  // try came to (a wait for the next one) is what stays in view.
  bench_.HandOver("OFFER", "0201555@Jones");
  second.clear();
  shown = WatchCall(bench_, &second);
  EXPECT_EQ(shown, (std::vector<std::string>{"Fax not sent: Bad phone number", "Dialing...", "Waiting..."}));
  EXPECT_EQ(Trimmed(second.back()), "Fax: Jones");
  bench_.ws->Machine().Clock().Advance(std::chrono::minutes(1));
  bench_.Poll();
  EXPECT_EQ(Trimmed(bench_.StatusLine(1)), "Waiting...");
  EXPECT_EQ(Trimmed(bench_.StatusLine(2)), "Fax: Jones");
}

TEST(FaxWatchWhileWaiting, ThePollRunsWhileAProgramWaitsForAKey) {
  TivoraPc bench(CasChoice::kReal);
  ASSERT_TRUE(bench.Install().resident);
  bench.ws->Machine().AddProgram("WAITER", [] {
    common::StartCommonLibrary();
    pc::KeyText key = pc::kNoKey;
    common::Keyboard().ReadKeyText(key);
  });
  std::string seen;
  bench.keys.OnPresent([&](const screen::CellScreen& shown) {
    for (int row = 0; row + 1 < shown.Rows(); ++row)
      if (shown.RowText(row).find("Current Fax Status") != std::string::npos) seen = shown.RowText(row + 1);
  });
  bench.keys.PushScript("x");  // the chain runs once before the key is taken
  const pc::RunResult result = bench.ws->Run("WAITER");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(seen.find("Waiting for event..."), std::string::npos) << seen;
}

}  // namespace
}  // namespace monitor
