/*
 * Runs the whole editor against a scripted front end and checks what it leaves behind. A test
 * fills the queues of keys, menu choices and yes/no answers first, since RunEditor works through
 * them and returns only when the session is over. Choices feed the menus and file lists and yesNo
 * feeds the quit question, while the save question takes its answer from the keys. The checks then
 * read the recorded events, the saved document, the console or the heap.
 */
#include "editor/editor_window.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/message_log.h"
#include "tests/support/editor_pc.h"

namespace editor {
namespace {

using support::Chars;
using support::EditorPc;

const pc::KeyText kAltX = pc::ExtendedKey(pc::scan::AltX);

// Takes the list by value, so the filtering works on a copy and the recorded events stay whole for
// other checks.
std::vector<std::string> Without(std::vector<std::string> events, std::string_view prefix) {
  std::erase_if(events, [&](const std::string& e) { return e.starts_with(prefix); });
  return events;
}

TEST(EditorWindow, EscOpensTheMenuAndEscClosesIt) {
  EditorPc pc;
  pc.fake.keys = {pc::kEsc, kAltX};
  pc.fake.choices.push_back({0, pc::kEsc});
  pc.fake.yesNo.push_back(true);
  RunEditor(pc.state, pc.Setting());
  EXPECT_EQ(Without(pc.fake.events, "Title"),
            (std::vector<std::string>{"Open FAX EDITOR", "Open Editor Menu", "Choose Editor Menu at 0",
                                      "Close Editor Menu", "AskYesNo Quit Editor?", "Close FAX EDITOR"}));
  EXPECT_TRUE(pc.fake.windows.empty());
  // All of the budget is free again, so the text's lines and the windows' memory have both been
  // given back.
  EXPECT_EQ(pc.program->heap.MemAvail(), pc.program->heap.Budget());
}

TEST(EditorWindow, TheMenuListsItsSixItemsOverTheEditorWindow) {
  EditorPc pc;
  pc.fake.keys = {pc::kEsc, kAltX};
  pc.fake.choices.push_back({0, pc::kEsc});
  pc.fake.yesNo.push_back(true);
  std::vector<std::string> rows;
  // The hook runs while the menu is open, the one moment both windows can be inspected; the ASSERT
  // in it leaves only the lambda, not the test.
  pc.fake.onChoose = [&](const support::FakeEnvironment::Window& menu) {
    for (const auto& [row, text] : menu.text) rows.push_back(text);
    ASSERT_EQ(pc.fake.windows.size(), 2u);
    EXPECT_EQ(pc.fake.windows[0].title, "FAX EDITOR");
    EXPECT_EQ(pc.fake.windows[0].right, 80);
    EXPECT_EQ(pc.fake.windows[0].bottom, 25);
    EXPECT_EQ(menu.right, 78);
    EXPECT_EQ(menu.bottom, 9);
  };
  RunEditor(pc.state, pc.Setting());
  EXPECT_EQ(rows, (std::vector<std::string>{"Open      F3", "New         ", "Add File    ", "Save      F2",
                                            "Save as..   ", "Exit   Alt-X"}));
}

TEST(EditorWindow, CancelledOpenKeepsTheMenuOnItsItem) {
  EditorPc pc;
  // The "a" makes the text unsaved, the first Esc opens the menu and the second answers Open's
  // save question. Alt-X then asks about saving again, and "N" goes on to the quit question.
  pc.fake.keys = {pc::CharKey('a'), pc::kEsc, pc::kEsc, kAltX, pc::CharKey('N')};
  // Open, Esc in the save question: the menu asks again on the same item.
  pc.fake.choices = {{0, pc::kEnter}, {0, pc::kEsc}};
  pc.fake.yesNo.push_back(true);
  RunEditor(pc.state, pc.Setting());
  const std::vector<std::string> events = Without(pc.fake.events, "Title");
  const std::vector<std::string> expected = {"Open FAX EDITOR",
                                             "Open Editor Menu",
                                             "Choose Editor Menu at 0",
                                             "Open Verify",
                                             "Verify: Save new file (Y/N)? ",
                                             "Close Verify",
                                             "Choose Editor Menu at 0",
                                             "Close Editor Menu",
                                             "Open Verify",
                                             "Verify: Save new file (Y/N)? ",
                                             "Close Verify",
                                             "AskYesNo Quit Editor?",
                                             "Close FAX EDITOR"};
  EXPECT_EQ(events, expected);
}

TEST(EditorWindow, MenuOpenWithAnEmptyNameStaysOnItsItem) {
  EditorPc pc;
  pc.fake.keys = {pc::kEsc, kAltX};
  pc.fake.choices = {{2, pc::kEnter}, {0, pc::kEsc}, {2, pc::kEsc}};  // Add File, Esc in the list
  pc.fake.yesNo.push_back(true);
  RunEditor(pc.state, pc.Setting());
  EXPECT_NE(std::find(pc.fake.events.begin(), pc.fake.events.end(), "Choose Files at 0"), pc.fake.events.end());
  // The menu first starts at 0, so the single start at 2 is its return after the list gave no
  // name.
  EXPECT_EQ(std::count(pc.fake.events.begin(), pc.fake.events.end(), "Choose Editor Menu at 2"), 1);
}

TEST(EditorWindow, QuitAnsweredNoGoesBackToEditing) {
  EditorPc pc;
  // The first Alt-X is refused, then two characters are typed and saved with F2. No key is left
  // for a save question at the second Alt-X, so the saved text must count as unchanged.
  pc.fake.keys = {kAltX, pc::CharKey('A'), pc::CharKey('\xFF'), pc::ExtendedKey(pc::scan::F2), kAltX};
  pc.fake.yesNo = {false, true};
  pc.PickNewName("OUT");
  pc.cursor.SetShape(0x0B0C);
  RunEditor(pc.state, pc.Setting());
  EXPECT_EQ(pc.cursor.Shape(), 0x0B0C);
  EXPECT_EQ(pc.ReadDoc("OUT.TXT"), Chars({'A', 0xFF, 26, 26}));
  EXPECT_EQ(std::count(pc.fake.events.begin(), pc.fake.events.end(), "AskYesNo Quit Editor?"), 2);
  EXPECT_EQ(pc.fake.events.back(), "Close FAX EDITOR");
  const auto title = std::find(pc.fake.events.begin(), pc.fake.events.end(), "Title Workfile: OUT.TXT");
  EXPECT_NE(title, pc.fake.events.end());
}

TEST(EditorWindow, F7ShowsTheMessagesWithTheMemoryTrace) {
  EditorPc pc(70000);
  // Esc closes the message window, so that Alt-X reaches the editor.
  pc.fake.keys = {pc::ExtendedKey(pc::scan::F7), pc::kEsc, kAltX};
  pc.fake.yesNo.push_back(true);
  std::string shown;
  // Keeps the first row found, because the message window is gone by the time RunEditor returns.
  pc.fake.beforeKey = [&] {
    if (shown.empty()) shown = pc.fake.Row("SYSTEM MESSAGES", 1);
  };
  RunEditor(pc.state, pc.Setting());
  EXPECT_TRUE(pc.Saw("Close SYSTEM MESSAGES"));
  // Over 32767 bytes free: the figures go out as negative 16-bit numbers.
  EXPECT_TRUE(std::regex_search(shown, std::regex(R"(^\d\d-\d\d/\d\d:\d\d MEM Scrivo: -\d+ -\d+ )"))) << shown;
}

TEST(EditorWindow, NoRoomForTheWindowLeavesAtOnce) {
  // Less than the 4656 bytes the window takes, so the editor gives up before any window opens; no
  // key or answer is queued because none may be asked for.
  EditorPc pc(3000);
  RunEditor(pc.state, pc.Setting());
  EXPECT_NE(pc.console.Output().find("Error defining window: FAX EDITOR"), std::string::npos);
  EXPECT_TRUE(pc.fake.events.empty());
}

TEST(EditorWindow, NoRoomForTheFirstLineLeavesAfterTheMessage) {
  EditorPc pc(4656 + 256);  // the window's record and cells, and a little
  pc.fake.keys = {pc::kEnter};
  RunEditor(pc.state, pc.Setting());
  EXPECT_TRUE(pc.Saw("Unmade window: No more memory available !!! "));
  EXPECT_EQ(pc.fake.events.back(), "Close FAX EDITOR");
  // Enter was used up by the message, and no yes/no answer was queued, so the editor leaves
  // without the quit question.
  EXPECT_TRUE(pc.fake.keys.empty());
}

}  // namespace
}  // namespace editor
