// The workstation with the monitor resident: the status window at the
// bottom of the screen hides nothing of the windows the user works in.
#include <gtest/gtest.h>

#include "queue/send_record.h"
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

}  // namespace
}  // namespace scenario
