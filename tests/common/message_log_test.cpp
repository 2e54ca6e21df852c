/*
 * Checks a log of the last fifteen messages and the window that shows it. AddLogLine puts a time
 * stamp before each message and cuts the line to length; once the log is full, the oldest line
 * goes. A program's own state holds its log. The keys for the window are scripted before it opens,
 * since the call returns only once a closing key is read.
 */
#include "common/message_log.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/io_result.h"
#include "tests/support/praven_pc.h"

namespace common {
namespace {

using support::PravenPc;

// Numbers count from 1 and the array from 0, so a number below 1 would index far out of range.
std::string Line(const MessageLog& log, int number) { return log.lines[static_cast<std::size_t>(number - 1)].Str(); }

TEST(MessageLog, LineStartsWithDayMonthHourAndMinute) {
  PravenPc pc;
  MessageLog log;
  AddLogLine(log, "Begin send file A.TXT");
  EXPECT_EQ(log.lineCount, 1);
  EXPECT_EQ(Line(log, 1), "03-04/09:07 Begin send file A.TXT");
}

TEST(MessageLog, LongMessageIsCutToSeventyFiveCharacters) {
  PravenPc pc;
  MessageLog log;
  const std::string message(64, 'M');
  AddLogLine(log, message);
  // The stamp and its blank take 12 characters, so 63 of the 64 fit in 75.
  EXPECT_EQ(Line(log, 1), "03-04/09:07 " + message.substr(0, 63));
}

TEST(MessageLog, EmptyMessageAddsNothing) {
  PravenPc pc;
  MessageLog log;
  AddLogLine(log, "one");
  AddLogLine(log, "");
  EXPECT_EQ(log.lineCount, 1);
  EXPECT_EQ(Line(log, 1), "03-04/09:07 one");
}

TEST(MessageLog, SixteenthLinePushesOutTheOldest) {
  PravenPc pc;
  MessageLog log;
  for (int i = 1; i <= 16; ++i) AddLogLine(log, "line " + std::to_string(i));
  EXPECT_EQ(log.lineCount, 15);
  EXPECT_EQ(Line(log, 1), "03-04/09:07 line 2");
  EXPECT_EQ(Line(log, 15), "03-04/09:07 line 16");
}

TEST(MessageLog, EachProgramHasItsOwnLog) {
  PravenPc pc;
  AddLogLine(pc.Log(), "mine");
  pc::ProgramContext& other = pc.machine.NewProgram("OTHER", "");
  EXPECT_EQ(other.State<frontend::PravenData>().messageLog.lineCount, 0);
  EXPECT_EQ(pc.Log().lineCount, 1);
}

TEST(ClearIoError, LeavesNoPendingResult) {
  PravenPc pc;
  // Sets an error first, so the checks cannot pass merely because none was pending.
  rtl::SetIoError(2);
  ClearIoError();
  EXPECT_FALSE(rtl::IoErrorPending());
  EXPECT_EQ(rtl::IOResult(), 0);
}

class SystemMessagesWindow : public ::testing::Test {
 protected:
  // The screen as last presented while the window was up.
  void WatchWindow() {
    // Keeps only screens that bear the title, so the present after closing does not overwrite the
    // copy taken while the window was up.
    pc_.Term().OnPresent([this](const screen::CellScreen&) {
      const std::string text = pc_.Term().Text();
      if (text.find("SYSTEM MESSAGES") != std::string::npos) seenWhileOpen_ = text;
    });
  }
  // Declared before pc_, so it outlives the terminal whose callback writes to it.
  std::string seenWhileOpen_;
  PravenPc pc_{true};
  MessageLog log_;
};

TEST_F(SystemMessagesWindow, ShowsTheLastFifteenNewestAtTheBottomUntilEscOrF7) {
  // The full stop matters: without it a search for message 1 would also find messages 10 to 16.
  for (int i = 1; i <= 16; ++i) AddLogLine(log_, "message " + std::to_string(i) + ".");
  WatchWindow();
  pc_.Term().PushScript("a Enter F2 Esc");
  ShowSystemMessages(log_);
  EXPECT_EQ(pc_.Term().KeysLeft(), 0u) << "a, Enter and F2 kept the window open";
  EXPECT_NE(seenWhileOpen_.find("SYSTEM MESSAGES"), std::string::npos);
  EXPECT_EQ(seenWhileOpen_.find("message 1."), std::string::npos);
  const std::size_t second = seenWhileOpen_.find("03-04/09:07 message 2.");
  const std::size_t last = seenWhileOpen_.find("03-04/09:07 message 16.");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(second, last);
  pc_.Environment().Present();
  EXPECT_EQ(pc_.Term().Text().find("SYSTEM MESSAGES"), std::string::npos) << "closed on Esc";

  pc_.Term().PushScript("F7");
  ShowSystemMessages(log_);
  EXPECT_EQ(pc_.Term().KeysLeft(), 0u);
}

}  // namespace
}  // namespace common
