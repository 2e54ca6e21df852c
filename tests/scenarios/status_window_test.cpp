// The workstation with the monitor resident: the status window at the
// bottom of the screen hides nothing of the windows the user works in.
#include <gtest/gtest.h>

#include <algorithm>

#include "queue/send_record.h"
#include "tests/support/tivora_pc.h"
#include "tests/support/workstation_pc.h"

namespace scenario {
namespace {

using support::WorkstationPc;

// Runs TIVORA and PRAVEN over the keys until they are used up.
void RunUntilKeysEnd(WorkstationPc& s, std::string_view keys) {
  ASSERT_EQ(s.bootError, "");
  s.keys.PushScript(keys);
  EXPECT_THROW(s.ws->RunPrograms(), screen::KeysExhausted);
}

TEST(StatusWindow, TheGroupFilePreviewIsReadAboveIt) {
  WorkstationPc s;
  queue::SendRecord record{};
  record.faxNumber = std::string_view("0201234567");
  record.destinationName = std::string_view("HEAD OFFICE");
  record.fileList = std::string_view("LETTER.TXT");
  support::WriteFile(s.C("RIXO/FAX/GROUP/OFFICE.FAX"),
                      std::string(reinterpret_cast<const char*>(&record), sizeof record));
  RunUntilKeysEnd(s, "Down Enter F9 Down Space");  // Send fax, group files, OFFICE shown
  // The preview's rows 18 to 22 lie where the status window is.
  EXPECT_NE(s.keys.Line(18).find("Groupfile    : OFFICE"), std::string::npos) << s.Screen();
  EXPECT_NE(s.keys.Line(20).find("Destin. Name : HEAD OFFICE"), std::string::npos) << s.Screen();
  EXPECT_NE(s.keys.Line(21).find("Send to FaxNr: 0201234567"), std::string::npos) << s.Screen();
  EXPECT_NE(s.keys.Line(22).find("File to send : LETTER.TXT"), std::string::npos) << s.Screen();
  // The file list beside it stays above the preview, the monitor below both.
  EXPECT_NE(s.keys.Line(20).find("OFFICE"), std::string::npos);
  EXPECT_NE(s.keys.Line(21).find("Waiting f"), std::string::npos) << s.Screen();
}

TEST(StatusWindow, TheEditorsNamePromptShowsItsTextAndCursor) {
  WorkstationPc s;
  // Edit fax, a word, F2: no name yet, so the picker asks for a new one.
  RunUntilKeysEnd(s, "Enter \"memo\" F2 Enter \"note\"");
  const screen::CellScreen& shown = s.keys.Screen();
  EXPECT_NE(s.keys.Line(19).find("Save NewFile"), std::string::npos) << s.Screen();
  EXPECT_NE(s.keys.Line(20).find("note"), std::string::npos) << s.Screen();
  EXPECT_TRUE(shown.cursor.visible);
  EXPECT_EQ(shown.cursor.row, 19);  // 0-based: screen row 20, after the name
  EXPECT_EQ(s.keys.Line(20).substr(static_cast<std::size_t>(shown.cursor.column) - 4, 4), "note");
}

// Two faxes from the send dialog, the first to a number the exchange
// refuses, the second straight after it. Once the second dials, the window
// follows its call; the failure shows only until then.
TEST(StatusWindow, TheNextCallReplacesAFailureAsSoonAsItDials) {
  support::TivoraPc s(support::CasChoice::kReal);
  s.keys.SetIdleLimit(std::chrono::milliseconds(300));
  support::WriteFile(s.C("RIXO/FAX/DOC/LETTER.TXT"), "Dear Sir,\r\nthe offer stands.\r\n");
  // Line 1 each time it changed on the screen; the line steps on while the
  // programs wait for keys.
  std::vector<std::string> shown;
  s.keys.OnPresent([&](const screen::CellScreen&) {
    std::string line = s.StatusLine(1);
    line.erase(line.find_last_not_of(' ') + 1);
    if (shown.empty() || shown.back() != line) shown.push_back(line);
  });
  s.ws->Environment().SetOutsideService([&] { s.Engine().Step(); }, nullptr);
  // Send fax; FileName, FaxNumber, SEND FAX; a while for the call; back to
  // FaxNumber for a good number, SEND FAX again, and a while for that call.
  std::string idle;
  for (int i = 0; i < 40; ++i) idle += " Idle";
  RunUntilKeysEnd(s, "Down Enter Down Down \"LETTER.TXT\" Enter Down \"0201999\" Enter Down Down Down Enter" + idle +
                         " Up Up Up End Backspace Backspace Backspace \"234\" Enter Down Down Down Enter" + idle);
  const auto failed = std::find(shown.begin(), shown.end(), "Fax not sent: Bad phone number");
  ASSERT_NE(failed, shown.end()) << ::testing::PrintToString(shown);
  const auto dialing = std::find(failed, shown.end(), "Dialing...");
  ASSERT_NE(dialing, shown.end()) << ::testing::PrintToString(shown);
  const auto sending = std::find_if(dialing, shown.end(), [](const std::string& line) {
    return line.starts_with("Sending fax to: ");
  });
  ASSERT_NE(sending, shown.end()) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown.back(), "Command completed") << ::testing::PrintToString(shown);
  EXPECT_EQ(std::find(dialing, shown.end(), "Fax not sent: Bad phone number"), shown.end())
      << ::testing::PrintToString(shown);
}

}  // namespace
}  // namespace scenario
