// A session in the real environment on the headless front end: write a
// letter, save it, start a new text, open the letter again, change it and
// leave through the menu, saving on the way out.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/environment.h"
#include "editor/editor_window.h"
#include "common/message_log.h"
#include "tests/support/editor_pc.h"
#include "tests/support/environment_pc.h"

namespace editor {
namespace {

struct Session : support::EnvironmentPc {
  std::vector<std::string> screens;  // every screen shown, as text
  std::vector<std::string> log;      // the message log when the editor returned
  EditorState editor;                // as PRAVEN keeps it

  Session()
      : EnvironmentPc("editor-session", support::WithEnvironment::kInstalled,
                      env::EnvironmentOptions{.tick = std::chrono::milliseconds(1)}) {
    Term().SetIdleLimit(std::chrono::milliseconds(300));
    Term().OnPresent([this](const screen::CellScreen&) { screens.push_back(Term().Text()); });
    std::filesystem::create_directories(root / "FAX" / "DOC");
    machine.AddProgram("PRAVEN", [this] {
      common::StartEnvironment();
      common::MessageLog messages;
      RunEditor(editor, {"C:\\FAX\\DOC\\", "C:\\FAX\\GROUP\\", 25, 80, messages});
      for (int i = 0; i < messages.lineCount; ++i) log.push_back(messages.lines[static_cast<std::size_t>(i)].Str());
    });
  }

  std::string Doc(const std::string& name) const {
    return support::ReadFile(root / "FAX" / "DOC" / name);
  }
  bool Showed(std::string_view a, std::string_view b) const {
    for (const std::string& s : screens) {
      if (s.find(a) != std::string::npos && s.find(b) != std::string::npos) return true;
    }
    return false;
  }
};

TEST(EditorSession, EditSaveReopenAndExitThroughTheMenu) {
  Session s;
  s.Term().PushScript(
      "\"Dear Bob,\" Enter \"See you.\" "
      "F2 Enter \"memo\" Enter "   // the picker: a new name
      "Esc Down Enter "            // the menu's New
      "Esc Enter Down Enter "      // the menu's Open, the second entry listed
      "End \"!\" "
      "Esc Down Down Down Down Down Enter y y y");  // Exit: save the changes, overwrite, quit
  pc::RunResult result{-1, false};
  try {
    result = s.machine.Run("PRAVEN", "");
  } catch (const screen::KeysExhausted&) {
    ADD_FAILURE() << "the session wanted more keys; it showed:\n" << s.Term().Text();
  }
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(s.Term().KeysLeft(), 0u);
  EXPECT_EQ(s.Doc("MEMO.TXT"), "Dear Bob,!\r\nSee you." + support::Chars({26, 26}));

  EXPECT_TRUE(s.Showed("Workfile: NONAME", "See you."));
  EXPECT_TRUE(s.Showed("Editor Menu", "Exit   Alt-X"));
  EXPECT_TRUE(s.Showed("Workfile: MEMO.TXT", "Dear Bob,!"));
  EXPECT_TRUE(s.Showed("MEMO.TXT changes, Save file (Y/N)?", "Dear Bob,!"));
  EXPECT_TRUE(s.Showed("File MEMO.TXT already exists, Overwrite? (Y/N)", "Dear Bob,!"));
  EXPECT_TRUE(s.Showed("Quit Editor?", "Dear Bob,!"));

  ASSERT_FALSE(s.log.empty());
  EXPECT_NE(s.log.front().find("MEM Scrivo: "), std::string::npos);
}

}  // namespace
}  // namespace editor
