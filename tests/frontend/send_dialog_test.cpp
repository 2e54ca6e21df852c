// The send dialog in the headless environment: keys in, then the screen,
// the control file, the log and the CAS driver's queue out.
#include "frontend/send_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "queue/submission.h"
#include "tests/support/dialog_pc.h"

namespace frontend {
namespace {

using support::DialogPc;

// A sent job leaves this file behind and a refused one does not, so its presence also tells
// whether a submission got that far.
constexpr const char* kControlFile = "C:\\FAX\\DOC\\ECFFTR.REC";

// Each key is followed by a blank, so the result can be joined directly to the next part of a
// script.
std::string Repeat(std::string_view key, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += std::string(key) + " ";
  return script;
}

class SendDialogTest : public ::testing::Test {
 protected:
  SendDialogTest() {
    pc_.InstallCasDriver();
    // The name goes into the configuration, not into the form, because the dialog fills the form's
    // sender from there each time it opens.
    pc_.Data().config.senderName = std::string_view("ANNA");
    pc_.MakeFile("C:\\FAX\\DOC\\LETTER.TXT", {'H', 'i', '\r', '\n'});
    pc_.MakeFile("C:\\FAX\\DOC\\B.TXT");
  }
  // A script has to close the dialog itself, which is why each one ends with "Esc y". The form
  // lives in the program's data and keeps its contents from one Run to the next, apart from the
  // sender.
  void Run(std::string_view script) { pc_.Run([this] { RunSendDialog(pc_.Data()); }, script); }
  queue::SendRecord& Form() { return pc_.Data().send; }

  DialogPc pc_;
};

TEST_F(SendDialogTest, SendNowReachesTheDriverWithTheFormAndTheCurrentTime) {
  // The cursor starts on the row for now or later. Two steps down is the file list, three the fax
  // number, four the sender, five the destination, six SEND FAX and seven the copy command; the
  // other scripts count their Down keys from the same start.
  Run("Down Down Enter \"letter.txt\" Enter "   // file list
      "Down Enter \"0201234567\" Enter "         // fax number
      "Down Down Enter \"bob\" Enter "           // destination
      "Down Enter "                              // SEND FAX
      "Esc y");
  const auto log = pc_.LogMessages();
  // The size is unsigned, so with fewer than three messages the subtractions below would wrap
  // round to huge indexes.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "Begin send file LETTER.TXT");
  EXPECT_EQ(log[log.size() - 2], "CasSubMitTask code: 1 C:\\FAX\\DOC\\LETTER.TXT");
  EXPECT_EQ(log[log.size() - 1], "0001");
  // One header of 383 bytes and one record of 128 bytes for the single document.
  EXPECT_EQ(pc_.FileBytes(kControlFile).size(), 383u + 128u);

  const auto events = pc_.DriverEvents();
  ASSERT_EQ(events.size(), 1u);
  const cas::Event& task = events[0];
  EXPECT_EQ(task.queue, cas::QueueId::kTask);
  // The "T" is put in front of the typed digits on the way to the driver; the form itself shows
  // the bare number.
  EXPECT_EQ(task.header.dialString.Str(), "T0201234567");
  EXPECT_EQ(task.header.senderName.Str(), "ANNA");
  EXPECT_EQ(task.header.destinationName.Str(), "BOB");
  // No time was typed, so 09:07 on 03-04-26 is the clock of the test machine. The cases for later
  // sending below are chosen around this minute.
  EXPECT_EQ(task.header.sendTime.Get(), queue::PackTime("09:07"));
  EXPECT_EQ(task.header.sendDate.Get(), queue::PackDate("03-04-26"));
  ASSERT_EQ(task.files.size(), 1u);
  EXPECT_EQ(task.files[0].path.Str(), "C:\\FAX\\DOC\\LETTER.TXT");

  const std::string menu = pc_.LastScreenWith("Send Menu");
  for (const char* shown : {"Now", "Single", "LETTER.TXT", "0201234567", "ANNA", "BOB",
                            "<ESC>-Quit  <F2>-Save  <F8>-Files  <F9>-GroupFile"}) {
    EXPECT_NE(menu.find(shown), std::string::npos) << shown;
  }
}

TEST_F(SendDialogTest, SendLaterAsksAgainUntilTimeAndDateAreValid) {
  Form().fileList = std::string_view("LETTER.TXT");
  Form().faxNumber = std::string_view("123");
  // As many keys as a full HH:MM or DD-MM-YY has characters, so that a new answer is not appended
  // to the one before it.
  const std::string clearTime = Repeat("Backspace", 5), clearDate = Repeat("Backspace", 8);
  // A refused answer keeps the dialog at the same question, so the script simply types the next
  // one. "10:3" is the first valid time and moves on to the date, where four answers are refused
  // before 04-04-26 passes. Only then do the six Down keys lead to SEND FAX.
  Run("Space " + clearTime + "\"24:00\" Enter " + clearTime + "\"9:30\" Enter " + clearTime + "\"10:3\" Enter " +
      clearDate + "\"02-04-26\" Enter " +   // yesterday
      clearDate + "\"03-04-99\" Enter " +   // 1999
      clearDate + "\"O3-04-27\" Enter " +   // a letter
      clearDate + "\"45-13-26\" Enter " +   // no such day
      clearDate + "\"04-04-26\" Enter " + Repeat("Down", 6) + "Enter Esc y");
  EXPECT_EQ(Form().sendTime.View(), "10:30");
  EXPECT_EQ(Form().sendDate.View(), "04-04-26");
  EXPECT_EQ(pc_.Data().config.sendTimeMode, 1);
  const auto events = pc_.DriverEvents();
  ASSERT_EQ(events.size(), 1u);
  // DOS packing: hours from bit 11 and minutes from bit 5, so 10:30 is 20480 + 960 = 21440. The
  // numbers are written out here to check the packing independently of PackTime.
  EXPECT_EQ(events[0].header.sendTime.Get(), 10 * 2048 + 30 * 32);
  // Years count from 1980 and start at bit 9, months at bit 5: 46 * 512 + 4 * 32 + 4 = 23684.
  EXPECT_EQ(events[0].header.sendDate.Get(), (2026 - 1980) * 512 + 4 * 32 + 4);
  const std::string menu = pc_.LastScreenWith("Send Menu");
  EXPECT_NE(menu.find("Later    Time:"), std::string::npos);
  EXPECT_NE(menu.find("10:30"), std::string::npos);
}

// Esc in the time of a later send goes on past the date to the dialog's
// question in the same press; a date that may not stay is asked first.
TEST_F(SendDialogTest, EscInTheTimeOfALaterSendAsksBackToTheMenu) {
  struct Case {
    const char* date;
    std::string keys;  // after Esc in the time
    const char* kept;
  };
  const Case cases[] = {
      {"04-04-26", "y", "04-04-26"},
      {"02-04-26", Repeat("Backspace", 8) + "\"05-04-26\" Enter Esc y", "05-04-26"},  // yesterday
  };
  for (const Case& c : cases) {
    pc_.Data().config.sendTimeMode = 1;
    Form().sendTime = std::string_view("10:00");
    Form().sendDate = std::string_view(c.date);
    Run("Enter Esc " + c.keys);
    EXPECT_EQ(Form().sendTime.View(), "10:00") << c.date;
    EXPECT_EQ(Form().sendDate.View(), c.kept) << c.date;
  }
}

// An arrow past the first or the last row ends the choice and acts on the
// row as any key does there: a later send asks its time, and the command
// row runs nothing.
TEST_F(SendDialogTest, AnArrowPastTheEndsSendsNothing) {
  Form().fileList = std::string_view("LETTER.TXT");
  Form().faxNumber = std::string_view("123");
  Run(Repeat("Down", 7) + "Down Down Esc y");  // past COPY TO FAX
  Run("Up Up Esc y");                          // past Send Now/Later, sending now
  EXPECT_TRUE(pc_.DriverEvents().empty());
  EXPECT_TRUE(pc_.LogMessagesStartingWith("Begin send").empty());
  pc_.Data().config.sendTimeMode = 1;
  Run("Up Backspace \"8\" Enter Esc y");  // the time opens, then the date
  EXPECT_EQ(Form().sendTime.View(), "09:08");
}

TEST_F(SendDialogTest, OnlyAReadyJobIsSent) {
  struct Case {
    const char* files;
    const char* number;
    std::uint8_t mode;
    const char* time;
    const char* date;
    bool sent;
  };
  // The clock stands at 09:07 on 03-04-26. With mode 1 the time only matters on the same day:
  // 09:06 today is too late, yet 08:00 on a later date is sent.
  const Case cases[] = {
      {"LETTER.TXT", "", 0, "", "", false},                    // no fax number
      {"MISSING.TXT LETTER.TXT", "123", 0, "", "", false},     // the first document decides
      {"LETTER.TXT MISSING.TXT", "123", 0, "", "", true},
      {"LETTER.TXT", "123", 1, "09:07", "03-04-26", true},     // the running minute is still to come
      {"LETTER.TXT", "123", 1, "09:06", "03-04-26", false},
      {"LETTER.TXT", "123", 1, "09:00", "02-04-26", false},
      {"LETTER.TXT", "123", 1, "08:00", "01-01-27", true},
  };
  for (const auto& c : cases) {
    // Each case gets its own machine. A control file, log line or queued event left by a sent case
    // would otherwise be counted for the next one.
    DialogPc pc;
    pc.InstallCasDriver();
    pc.MakeFile("C:\\FAX\\DOC\\LETTER.TXT");
    auto& p = pc.Data();
    p.send.fileList = std::string_view(c.files);
    p.send.faxNumber = std::string_view(c.number);
    p.send.sendTime = std::string_view(c.time);
    p.send.sendDate = std::string_view(c.date);
    p.config.sendTimeMode = c.mode;
    pc.Run([&pc] { RunSendDialog(pc.Data()); }, Repeat("Down", 6) + "Enter Esc y");
    EXPECT_EQ(pc.LogMessagesStartingWith("Begin send file").size(), c.sent ? 1u : 0u) << c.files << " " << c.time;
    EXPECT_EQ(pc.LogMessagesStartingWith("CasSubMitTask code: ").size(), c.sent ? 1u : 0u) << c.files;
    EXPECT_EQ(pc.HostExists(kControlFile), c.sent) << c.files;
  }
}

// A submission that could not be made is followed by the answer line all
// the same: the driver's last answer, here the earlier task's handle.
TEST_F(SendDialogTest, TheAnswerLineFollowsASubmissionThatCouldNotBeMade) {
  Form().fileList = std::string_view("LETTER.TXT");
  Form().faxNumber = std::string_view("123");
  Run(Repeat("Down", 6) + "Enter Esc y");
  ASSERT_EQ(pc_.LogMessages().back(), "0001");
  // The picker's search finds "*.TXT", the submission's presence test does not.
  Form().fileList = std::string_view("*.TXT");
  Run(Repeat("Down", 6) + "Enter Esc y");
  const auto log = pc_.LogMessages();
  EXPECT_EQ(log[log.size() - 3], "Begin send file *.TXT");
  EXPECT_EQ(log[log.size() - 2], "Error send file C:\\FAX\\DOC\\*.TXT not found!!!");
  EXPECT_EQ(log.back(), "0001");
  EXPECT_EQ(pc_.DriverEvents().size(), 1u);
}

TEST_F(SendDialogTest, CopyToFaxSubmitsEachFoundDocumentWithoutANumber) {
  // The missing name stands in the middle on purpose: it is skipped and the document after it is
  // still submitted. This differs from SEND FAX, where a missing first document stops the whole
  // job.
  Form().fileList = std::string_view("letter.txt MISSING.TXT B.TXT");
  Form().destinationName = std::string_view("BOB");
  Run(Repeat("Down", 7) + "Enter Esc y");
  EXPECT_EQ(pc_.LogMessagesStartingWith("CasSubMitSingleFile code: "),
            (std::vector<std::string>{"CasSubMitSingleFile code: 1 C:\\FAX\\DOC\\LETTER.TXT",
                                      "CasSubMitSingleFile code: 2 C:\\FAX\\DOC\\B.TXT"}));
  const auto events = pc_.DriverEvents();
  ASSERT_EQ(events.size(), 2u);
  for (const cas::Event& e : events) {
    // One backslash takes the place of the number, and the "T" prefix is absent too.
    EXPECT_EQ(e.header.dialString.Str(), "\\");
    EXPECT_EQ(e.header.destinationName.Str(), "BOB");
  }
}

TEST_F(SendDialogTest, TypingOnACommandRowDoesNothing) {
  Form().fileList = std::string_view("LETTER.TXT");
  Form().faxNumber = std::string_view("123");
  // The letters are typed on both command rows. They must neither start a command, which only
  // Enter does, nor end up in the file list.
  Run(Repeat("Down", 6) + "\"letter\" Down \"copy\" Backspace Esc y");
  EXPECT_TRUE(pc_.DriverEvents().empty());
  EXPECT_EQ(Form().fileList, std::string_view("LETTER.TXT"));
}

TEST_F(SendDialogTest, F8AddsTheChosenDocumentWithThePatternsExtension) {
  pc_.MakeFile("C:\\FAX\\DOC\\PHOTO.PCX");
  // A document without an extension has to be added as "NOTE", with no dot left over from the
  // pattern "*.".
  pc_.MakeFile("C:\\FAX\\DOC\\NOTE");
  Form().fileList = std::string_view("LETTER.TXT");
  Run("F8 Down Enter "                           // PHOTO from *.PCX
      "F8 Enter Right Right Enter Down Enter "   // NOTE from *.
      "F8 Esc "                                  // nothing
      "Esc y");
  // New names go to the end after one blank, and leaving the picker with Esc changes nothing.
  EXPECT_EQ(Form().fileList.View(), "LETTER.TXT PHOTO.PCX NOTE");
}

TEST_F(SendDialogTest, EachOpeningTakesTheSenderFromTheConfiguration) {
  // Four Backspaces remove ANNA before the new name is typed. The "n" refuses the first request to
  // quit, so the form must still hold its values when the second one is confirmed.
  Run(Repeat("Down", 3) + "Enter \"0201\" Enter Down Enter Backspace Backspace Backspace Backspace \"otto\" Enter "
      "Esc n Esc y");
  EXPECT_EQ(Form().senderName.View(), "OTTO");
  pc_.Data().config.senderName = std::string_view("CARL");
  // Opening the dialog again is enough to replace OTTO, while the fax number typed earlier stays.
  Run("Esc y");
  EXPECT_EQ(Form().senderName.View(), "CARL");
  EXPECT_EQ(Form().faxNumber.View(), "0201");
}

TEST_F(SendDialogTest, F7ShowsTheSystemMessages) {
  // The first Esc closes the message window, the second one asks to quit the dialog.
  Run("F7 Esc Esc y");
  EXPECT_TRUE(pc_.Showed("SYSTEM MESSAGES"));
}

}  // namespace
}  // namespace frontend
