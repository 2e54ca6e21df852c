#include "frontend/config_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/environment.h"
#include "frontend/config_store.h"
#include "tests/support/praven_pc.h"

namespace frontend {
namespace {

using support::Bytes;
using support::PravenPc;

constexpr const char* kIni = "C:\\FAX\\PRAVEN.INI";

class ConfigDialogTest : public ::testing::Test {
 protected:
  ConfigDialogTest() {
    const ConfigRecord defaults = DefaultConfig("C:\\FAX\\");
    pc_.Data().config = defaults;
    pc_.MakeFile(kIni, support::RecordBytes(defaults));
    // Stands in for the real reload and merely counts, so memory is not refreshed from the file
    // and a test can see that the dialog itself left it alone.
    common::Env().RegisterEntry("INITFAX", [this](const env::EntryArgs&) { ++reloads_; });
  }

  // Runs the dialog over a key script that must be used up.
  void Run(std::string_view script) {
    pc_.Term().PushScript(script);
    RunConfigDialog(pc_.Data());
    // Keys left over mean that the dialog closed earlier than the script intended.
    EXPECT_EQ(pc_.Term().KeysLeft(), 0u);
  }
  ConfigRecord Saved() const {
    const Bytes bytes = pc_.FileBytes(kIni);
    EXPECT_EQ(bytes.size(), sizeof(ConfigRecord));
    return support::RecordAt<ConfigRecord>(bytes);
  }

  PravenPc pc_{true};
  int reloads_ = 0;
};

TEST_F(ConfigDialogTest, SavedSettingsReachTheFileByteForByteButNotTheMemoryCopy) {
  const ConfigRecord before = pc_.Data().config;
  // Quotes carry blanks into a field. The name comes out trimmed and in capitals, and each Space
  // on the pause row adds two seconds and one comma, so three give 6 and "0,,,".
  Run("Enter \"  hans meier \" Enter "    // sender name
      "Down Space "                       // pulse dialing
      "Down Space "                       // outside line code on, pause 0
      "Down Space Space Space "           // pause 6
      "Down Enter \" 0529 \" Enter "      // national code
      "F2 y Esc y");

  // Starting from the old record makes a change to a field the script never touched show up too.
  ConfigRecord expected = before;
  expected.senderName = std::string_view("HANS MEIER");
  expected.dialingMode = std::string_view("P");
  expected.outsideLineCode = std::string_view("0,,,");
  expected.accessCodePause = 6;
  expected.nationalCode = std::string_view("0529");
  const ConfigRecord saved = Saved();
  EXPECT_EQ(std::memcmp(pc::BytesOf(saved), pc::BytesOf(expected), sizeof saved), 0);
  EXPECT_EQ(std::memcmp(pc::BytesOf(pc_.Data().config), pc::BytesOf(before), sizeof before), 0);
  EXPECT_EQ(reloads_, 1);
}

TEST_F(ConfigDialogTest, OutsideLineCodeFollowsThePause) {
  struct Case {
    const char* keys;  // from the pause row
    const char* code;
    std::uint8_t pause;
  };
  // The code is "0" plus one comma for every two seconds, whichever row is set first. In the last
  // case one Space gives 2, the code goes on as "0,", and four more bring 10 and five commas. A
  // sixth Space from 0 would pass 10 and wrap to 0.
  const Case cases[] = {
      {"Up Space Down", "0", 0},
      {"Space Space Space Up Space Down", "0,,,", 6},
      {"Space Space Space Space Space Up Space Down", "0,,,,,", 10},
      {"Space Space Space Space Space Space", "", 0},           // round to 0, code stays off
      {"Space Up Space Down Space Space Space Space", "0,,,,,", 10},
  };
  for (const Case& c : cases) {
    Run(std::string("Down Down Down ") + c.keys + " F2 y Esc y");
    const ConfigRecord saved = Saved();
    EXPECT_EQ(saved.outsideLineCode, std::string_view(c.code)) << c.keys;
    EXPECT_EQ(saved.accessCodePause, c.pause) << c.keys;
    // The dialog starts from the file, so without this reset the next case would begin with the
    // pause and code just saved.
    ConfigRecord reset = DefaultConfig("C:\\FAX\\");
    pc_.MakeFile(kIni, support::RecordBytes(reset));
  }
}

TEST_F(ConfigDialogTest, EscAnsweredNoStaysAndNothingIsSavedWithoutF2) {
  const Bytes before = pc_.FileBytes(kIni);
  // The dialing mode is changed, Esc is answered no, then the save is declined, so the change is
  // dropped on leaving.
  Run("Down Space Esc n F2 n Esc y");
  EXPECT_EQ(pc_.FileBytes(kIni), before);
  EXPECT_EQ(reloads_, 1);
}

// The keys of a user filling the form: each edits from its first press,
// Esc in a field asks at once, Down moves on in the same press.
TEST_F(ConfigDialogTest, FieldKeysWorkFromTheFirstPress) {
  struct Case {
    const char* keys;  // on the sender name, which holds "FAX USER"
    const char* sender;
    const char* dialing;
  };
  // No Enter is needed to begin, and the cursor starts behind the last character: Backspace takes
  // the "R", while Left Left Del takes the "E" and leaves "FAX USR".
  const Case cases[] = {
      {"Backspace Enter", "FAX USE", "T"},
      {"Home X Enter", "XFAX USER", "T"},
      {"Left Left Del Enter", "FAX USR", "T"},
      {"End \" 2\" Enter", "FAX USER 2", "T"},
      {"Right Home Del Enter", "AX USER", "T"},
      {"x Esc n", "FAX USER", "T"},        // Esc gives the name back; "n" is no answer typed
      {"x Down Space", "FAX USERX", "P"},  // Down went to the dialing row
      {"Down Up x Enter", "FAX USERX", "T"},
  };
  for (const Case& c : cases) {
    ConfigRecord start = DefaultConfig("C:\\FAX\\");
    start.senderName = std::string_view("FAX USER");
    pc_.MakeFile(kIni, support::RecordBytes(start));
    Run(std::string(c.keys) + " F2 y Esc y");
    EXPECT_EQ(Saved().senderName, std::string_view(c.sender)) << c.keys;
    EXPECT_EQ(Saved().dialingMode, std::string_view(c.dialing)) << c.keys;
  }
}

// Down past the last row and Up past the first end the choice and open the
// field there, as other keys do.
TEST_F(ConfigDialogTest, AnArrowPastTheFirstOrLastRowEditsItsField) {
  Run("Down Down Down Down Down \"12\" Enter "  // past the national code
      "Up Up Up Up Up Up \"x\" Enter "           // past the sender name
      "F2 y Esc y");
  EXPECT_EQ(Saved().nationalCode, std::string_view("12"));
  EXPECT_EQ(Saved().senderName, std::string_view("X"));
}

TEST_F(ConfigDialogTest, EscInAFieldAndYesLeavesWithoutTypingTheAnswer) {
  const Bytes before = pc_.FileBytes(kIni);
  // One Esc both ends the field and brings up the question, so the y answers it instead of landing
  // in the name.
  Run("Enter \"fax user\" Esc y");
  EXPECT_EQ(pc_.FileBytes(kIni), before);
  EXPECT_EQ(reloads_, 1);
}

TEST_F(ConfigDialogTest, ShowsTheSettingsAndTheFooter) {
  std::string shown;
  pc_.Term().OnPresent([&](const screen::CellScreen&) {
    const std::string text = pc_.Term().Text();
    const bool asking = text.find("Back to fax menu?") != std::string::npos;
    // Keeps the last screen without the question box, as the box is part of what is shown when the
    // script ends.
    if (text.find("Fax Configuration") != std::string::npos && !asking) shown = text;
  });
  Run("Esc y");
  for (const char* text : {"Sender Name        : ", "Dialing            : Tone", "Accesscode pause   : 0 Seconds",
                           "FaxQueue Directory : C:\\FAX\\QUEUE\\", "<ESC>-Quit  <F2>-Save"}) {
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
  }
}

TEST_F(ConfigDialogTest, WithoutTheFileTheDialogStartsFromTheSettingsInUse) {
  std::filesystem::remove(pc_.HostPath(kIni));
  // Differs from the defaults, so finding it in the new file proves that the values came from
  // memory.
  pc_.Data().config.nationalCode = std::string_view("031");
  Run("F2 y Esc y");
  EXPECT_EQ(Saved().nationalCode, std::string_view("031"));
}

}  // namespace
}  // namespace frontend
