// The scan dialog in the headless environment, with the CAS driver's instant
// engine or with a stand-in on INT 2Fh that answers as each case needs.
#include "frontend/scan_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "queue/cas_call.h"
#include "queue/control_file.h"
#include "queue/submission.h"
#include "tests/support/dialog_pc.h"
#include "tests/support/sane_test_device.h"

namespace frontend {
namespace {

using support::Bytes;
using support::DialogPc;

constexpr const char* kIni = "C:\\FAX\\PRAVEN.INI";
constexpr const char* kScanRow = "Down Down Down Down Down ";

// A driver that knows the receive queue's newest handle and answers the
// move as told; it keeps the paths it was asked to move to.
struct StandInDriver {
  std::uint16_t newest = 3;        // what find first reports
  std::uint16_t afterSubmit = 3;   // newest once the task was taken
  int findsBeforePage = 0;         // finds after the task that still report the old newest
  std::int16_t submitAnswer = 7;
  std::int16_t moveAnswer = -770;  // "File not found"
  std::uint16_t afterCancel = 3;   // newest once the task was given up
  std::vector<std::uint16_t> cancelled;
  std::vector<std::string> movePaths;
  bool submitted = false;
};

class ScanDialogTest : public ::testing::Test {
 protected:
  ScanDialogTest() {
    support::KeepSanesTestDeviceLoaded();
    ConfigRecord file = pc_.Data().config;
    file.senderName = std::string_view("FROM FILE");
    pc_.MakeFile(kIni, support::RecordBytes(file));
  }
  void Run(std::string_view script, std::string_view afterWait = {}) {
    pc_.Run([this] { RunScanDialog(pc_.Data()); }, script, afterWait);
  }
  void InstallStandIn() {
    pc_.InstallRecordingDriver([this](pc::RegisterRecord& regs) {
      switch (regs.AL()) {
        case 0x00: regs.AX = 0x00FF; break;
        case 0x01:
          regs.AX = static_cast<std::uint16_t>(standIn_.submitAnswer);
          standIn_.submitted = standIn_.submitAnswer > 0;
          break;
        case 0x05:
          if (standIn_.submitted && standIn_.findsBeforePage-- <= 0) standIn_.newest = standIn_.afterSubmit;
          regs.AX = 0;
          regs.BX = standIn_.newest;
          break;
        case 0x08:
          standIn_.cancelled.push_back(regs.BX);
          standIn_.newest = standIn_.afterCancel;
          regs.AX = static_cast<std::uint16_t>(-514);  // the page beat the cancel
          break;
        case 0x14:
          standIn_.movePaths.push_back(pc_.machine.Memory().ReadZ(regs.DS, regs.DX));
          regs.AX = static_cast<std::uint16_t>(standIn_.moveAnswer);
          break;
        default: regs.AX = 0; break;
      }
    });
  }
  std::string Shown() const { return pc_.LastScreenWith("Scan documents from LUMIS 7"); }

  DialogPc pc_;
  StandInDriver standIn_;
};

TEST_F(ScanDialogTest, OpeningReadsTheConfigurationAndShowsItsSettings) {
  Run("Esc n Esc y");
  EXPECT_EQ(pc_.Data().config.senderName.View(), "FROM FILE");
  EXPECT_EQ(pc_.Data().config.taskKind, 3);
  // A new PRAVEN.INI has no settings text: no letter is known.
  const std::string shown = Shown();
  for (const char* text : {"Contrast         : Hight ", "Bright           : Dark  ", "Tone             : Quick   ",
                           "Density          : Fine  ", "Scan to FileName :", "SCAN FAX",
                           "<ESC>-Quit  <F2>-Save  <F8>-Files"}) {
    EXPECT_NE(shown.find(text), std::string::npos) << text;
  }
}

TEST_F(ScanDialogTest, SpaceChangesASettingAndF2SavesThemWithTaskKindThree) {
  // Enter changes nothing; Space twice takes the tone from Quick round to
  // Halftone, once the density from Fine to Normal.
  Run("Enter Down Enter Down Space Space Down Space Down Enter Up Up Up Up Enter F2 y Esc y");
  const auto saved = pc_.ReadRecord<ConfigRecord>(kIni);
  EXPECT_EQ(saved.scanSettings.View(), "\\C=H\\B=D\\T=H\\D=N");
  EXPECT_EQ(saved.taskKind, 3);
  EXPECT_EQ(saved.senderName.View(), "FROM FILE");
  EXPECT_EQ(pc_.FileBytes(kIni), support::RecordBytes(pc_.Data().config));
  EXPECT_NE(Shown().find("Tone             : Halftone"), std::string::npos);
}

TEST_F(ScanDialogTest, ScannedPageIsMovedIntoTheDocumentDirectory) {
  pc_.InstallCasDriver();
  Run(std::string("F8 Enter \"page1\" Enter ") + kScanRow + "Enter Enter", "Esc y");
  const auto page = pc_.FileBytes("C:\\FAX\\DOC\\PAGE1.PCX");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page[0], 0x0A);  // a PCX header
  const auto log = pc_.LogMessages();
  const auto at = std::find(log.begin(), log.end(), "Event handle Nr. of previous received 0");
  ASSERT_NE(at, log.end());
  ASSERT_GE(log.end() - at, 5);
  EXPECT_TRUE(at[1].starts_with("CasSubMitTask code: 1 ")) << at[1];
  EXPECT_EQ(at[2], "0001");
  EXPECT_EQ(at[3], "File moved successful !!!");
  EXPECT_EQ(at[4], "Event handle nr. of scan file 2");
  EXPECT_TRUE(pc_.Showed("Put document into LUMIS 7 document feeder, Press Enter"));
  EXPECT_TRUE(pc_.Showed("Busy to scan, moment please"));
  EXPECT_NE(Shown().find("Scan to FileName : PAGE1.PCX"), std::string::npos);
}

TEST_F(ScanDialogTest, ScanWithoutANameLetsTheDriverNameThePageAndLogsAFailedMove) {
  InstallStandIn();
  standIn_.afterSubmit = 4;
  const Bytes fileBefore = pc_.FileBytes(kIni);
  Run(std::string(kScanRow) + "Enter Enter", "Esc y");
  EXPECT_EQ(standIn_.movePaths, (std::vector<std::string>{"C:\\FAX\\DOC\\", ""}));
  const auto log = pc_.LogMessages();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[log.size() - 5], "Event handle Nr. of previous received 3");
  EXPECT_EQ(log[log.size() - 3], "0007");
  EXPECT_EQ(log[log.size() - 2], "Error MoveRfile: File not found");
  EXPECT_EQ(log[log.size() - 1], "Event handle nr. of scan file 4");
  // The task: kind 3, the settings as its dial string, no destination.
  const auto task = pc_.ReadRecord<queue::ControlFileHeader>("C:\\FAX\\DOC\\ECFFTR.REC");
  EXPECT_EQ(task.kind, 3);
  EXPECT_EQ(task.dialString.Str(), "\\C=H\\B=D\\T=Q\\D=F");
  EXPECT_EQ(task.destinationName.Str(), "");
  // A scan changes the settings in memory only.
  EXPECT_EQ(pc_.FileBytes(kIni), fileBefore);
  EXPECT_EQ(pc_.Data().config.scanSettings.View(), "\\C=H\\B=D\\T=Q\\D=F");
}

TEST_F(ScanDialogTest, DownPastScanFaxScansNothing) {
  InstallStandIn();
  Run(std::string(kScanRow) + "Down Down Esc y");
  EXPECT_FALSE(standIn_.submitted);
  EXPECT_TRUE(pc_.LogMessages().empty());
}

TEST_F(ScanDialogTest, RefusedTaskGivesNoPromptAndTheDialogGoesOn) {
  InstallStandIn();
  standIn_.submitAnswer = -521;
  Run(std::string(kScanRow) + "Enter Esc y");
  EXPECT_EQ(pc_.LogMessages().back(), "Communication board is busy");
  EXPECT_FALSE(pc_.Showed("Press Enter"));
}

TEST_F(ScanDialogTest, KeyDuringTheWaitAsksAndYesLeavesTheDialog) {
  InstallStandIn();  // the page never comes
  Run(std::string(kScanRow) + "Enter Enter Esc y");
  EXPECT_TRUE(pc_.Showed("Abort scan"));
  EXPECT_TRUE(pc_.LogMessagesStartingWith("Event handle nr. of scan file").empty());
  EXPECT_TRUE(standIn_.movePaths.empty());
}

// The line is busy with a long send: the scan waits behind it in the queue
// while the screen takes keys, and yes to "Abort scan?" gives the task up
// at the driver, so no page turns up when the line is free again.
TEST_F(ScanDialogTest, AScanAbortedWhileTheLineIsBusyLeavesNoPage) {
  pc_.InstallCasDriver();
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "Line " + std::to_string(i) + "\r\n";
  pc_.MakeFile("C:\\FAX\\DOC\\LONG.TXT", Bytes(text.begin(), text.end()));
  queue::SubmitSingleFile(pc_.Log(), "C:\\FAX\\DOC\\LONG.TXT", "0201234567", "HQ", "", "");
  queue::EventStatus status{};
  std::uint16_t current = 0;
  while (queue::CasGetEventStatus(status, current) != 0 || status.header.status.Get() != 3)
    ASSERT_TRUE(pc_.LineEngine().Step());
  const std::uint16_t send = current;
  pc_.HoldLine(true);
  Run(std::string(kScanRow) + "Enter Enter x y");
  EXPECT_TRUE(pc_.Showed("Busy to scan, moment please"));
  EXPECT_TRUE(pc_.Showed("Abort scan?"));
  EXPECT_EQ(pc_.LogMessagesStartingWith("Scan aborted: ").size(), 1u);

  pc_.LineEngine().RunUntilIdle();
  int scans = 0;
  for (const cas::Event& e : pc_.DriverEvents()) {
    EXPECT_NE(e.queue, cas::QueueId::kReceive) << "a page came for the aborted scan";
    if (e.header.kind == 3) {
      ++scans;
      EXPECT_EQ(e.queue, cas::QueueId::kLog);
      EXPECT_EQ(e.Status(), 5);
    }
    if (e.handle == send) {
      EXPECT_EQ(e.Status(), 0);  // the send went on
    }
  }
  EXPECT_EQ(scans, 1);
}

// The page came in the moment the user gave up: it is kept under a free
// name in the document directory, and the log says where.
TEST_F(ScanDialogTest, APageThatBeatTheAbortIsKeptUnderAFreeName) {
  InstallStandIn();
  standIn_.findsBeforePage = 1000;  // no page while the dialog waits
  standIn_.afterCancel = 4;
  standIn_.moveAnswer = 0;
  pc_.MakeFile("C:\\FAX\\DOC\\SCAN0001.PCX");
  Run(std::string(kScanRow) + "Enter Enter x y");
  EXPECT_EQ(standIn_.cancelled, (std::vector<std::uint16_t>{7}));
  EXPECT_EQ(standIn_.movePaths, (std::vector<std::string>{"C:\\FAX\\DOC\\SCAN0002.PCX"}));
  EXPECT_EQ(pc_.LogMessages().back(), "Page of the aborted scan kept as C:\\FAX\\DOC\\SCAN0002.PCX");
}

TEST_F(ScanDialogTest, TheKeyThatStopsTheWaitOnlyBringsUpTheQuestion) {
  // Even a "y" that stops the wait is no answer: the "n" after it is, and
  // the page that comes on the next pass is moved. The two idle steps keep
  // that pass and the dialog's next wait without a key.
  InstallStandIn();
  standIn_.afterSubmit = 4;
  standIn_.findsBeforePage = 1;
  Run(std::string(kScanRow) + "Enter Enter y n Idle Idle Esc y");
  EXPECT_TRUE(pc_.Showed("Abort scan?"));
  EXPECT_EQ(standIn_.movePaths.size(), 2u);
  EXPECT_EQ(pc_.LogMessages().back(), "Event handle nr. of scan file 4");
}

TEST_F(ScanDialogTest, ATaskThatIsNotSubmittedGivesNoPromptButItsAnswerLine) {
  // The record's path, DocDir and the queue directory, is too long for its
  // field, so nothing goes to the driver; its installed test answers AX =
  // 00FFh, which is logged as the answer but not taken for an event handle.
  InstallStandIn();
  pc_.Data().DocDir = std::string_view("C:\\FAX\\DOCUMENTS\\");
  pc_.MakeFile(kIni, [] {
    ConfigRecord file{};
    file.queueDirectory = "C:\\" + std::string(63, 'Q') + "\\";
    return support::RecordBytes(file);
  }());
  Run(std::string(kScanRow) + "Enter Esc y");
  const auto log = pc_.LogMessages();
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(log[log.size() - 2].starts_with("Error file name too long!!! ")) << log[log.size() - 2];
  EXPECT_EQ(log.back(), "00FF");
  EXPECT_FALSE(pc_.Showed("Press Enter"));
  EXPECT_FALSE(standIn_.submitted);
}

}  // namespace
}  // namespace frontend
