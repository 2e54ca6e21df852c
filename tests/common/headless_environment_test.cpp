// The library on the real environment, headless: its refusals, its windows
// and boxes as they show on the screen, and expanded memory on the real
// EMS stand-in.
#include <gtest/gtest.h>

#include <functional>

#include "common/environment.h"
#include "common/expanded_memory.h"
#include "common/windows.h"
#include "platform/dos/dos.h"
#include "platform/ems/ems.h"
#include "platform/env/environment.h"
#include "platform/screen/headless.h"
#include "tests/support/environment_pc.h"

namespace common {
namespace {

// Each test builds one of these and runs its body as a program on the emulated machine. Passing
// false for installed makes the environment without installing it, which is how the refusal of
// StartCommonLibrary is reached.
struct Headless : support::EnvironmentPc {
  explicit Headless(env::EnvironmentOptions options = {}, bool installed = true)
      : EnvironmentPc("headless", installed ? support::WithEnvironment::kInstalled : support::WithEnvironment::kMade,
                      WithShortTick(options)) {
    Term().SetIdleLimit(std::chrono::milliseconds(200));
  }

  // Works on its own copy, so the module switches a test passes in are kept and only the tick is
  // replaced.
  static env::EnvironmentOptions WithShortTick(env::EnvironmentOptions options) {
    options.tick = std::chrono::milliseconds(1);
    return options;
  }

  // Registers the body under the name TEST, which is also the task name the error text on the DOS
  // screen shows. Results captured by reference can be read once this returns.
  pc::RunResult Run(std::function<void()> main, std::string_view commandLine = "") {
    machine.AddProgram("TEST", std::move(main));
    return machine.Run("TEST", commandLine);
  }

  // Whatever screen shows now, as text.
  std::string Screen() {
    // Presenting first brings the terminal up to date; its text would otherwise be that of the
    // last present.
    Environment().Present();
    return Term().Utf8Text();
  }
  // The plain DOS screen, shown for the look.
  std::string DosScreen() {
    // Remembers which screen was up and returns to it, so a test can look at the DOS screen in the
    // middle of a program without changing what comes next.
    const bool windowsShown = !Environment().DosScreenShown();
    if (windowsShown) Environment().Windows().LeaveWindowScreen();
    std::string text = Screen();
    if (windowsShown) Environment().Windows().EnterWindowScreen();
    return text;
  }
};

bool Shows(const std::string& screen, std::string_view text) { return screen.find(text) != std::string::npos; }

TEST(HeadlessEnvironment, WithoutTheEnvironmentEndsWithCode1) {
  Headless h({}, false);
  // A missing environment ends the program with code 1, while a missing module, in the next test,
  // ends it with code 0.
  const pc::RunResult result = h.Run([] { StartCommonLibrary(); });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(Shows(h.Screen(), "This program requiers RIXO operating environment..."));
}

TEST(HeadlessEnvironment, WithoutAModuleEndsWithCode0) {
  // The last case lacks both modules and expects the keyboard message, which fixes the order of
  // the two checks.
  struct Case {
    env::EnvironmentOptions options;
    const char* message;
  } cases[] = {{{.keyboardModule = false}, "Zenta Keyboard not loaded..."},
               {{.windowsModule = false}, "Zenta Windows not loaded..."},
               {{.keyboardModule = false, .windowsModule = false}, "Zenta Keyboard not loaded..."}};
  for (const Case& c : cases) {
    Headless h(c.options);
    // Stays false because StartCommonLibrary ends the program instead of returning to its caller.
    bool ranOn = false;
    const pc::RunResult result = h.Run([&] {
      StartCommonLibrary();
      ranOn = true;
    });
    EXPECT_EQ(result.exitCode, 0) << c.message;
    EXPECT_FALSE(ranOn);
    const std::string screen = h.Screen();
    EXPECT_TRUE(Shows(screen, c.message)) << screen;
    // The way out through a refusal must release as many switch locks as it took.
    EXPECT_EQ(h.Environment().SwitchLockDepth(), 0);
  }
}

// The environment boots on the DOS screen: the program works on the window
// screen and leaves the DOS screen behind, its windows discarded.
TEST(HeadlessEnvironment, StartEntersTheWindowScreenAndTheEndGivesItBack) {
  Headless h;
  std::size_t heapAtStart = 0, heapAtEnd = 0;
  bool windowScreenInside = false;
  env::WindowHandle menu = nullptr;
  h.Run([&] {
    // Registered ahead of StartCommonLibrary. The two heap figures can only be equal if this one
    // is taken after the menu's memory has been given back.
    pc::CurrentProgram().AddExitProc([&] { heapAtEnd = pc::CurrentProgram().heap.MemAvail(); });
    StartCommonLibrary();
    windowScreenInside = !h.Environment().DosScreenShown();
    heapAtStart = pc::CurrentProgram().heap.MemAvail();
    MakeWindow(menu, WindowLayout{48, {20, 5}, {30, 10, 60, 20}, "Fax Menu"});
    // Left open on purpose: nothing in the body closes it, so ending the program has to discard
    // the window and free its memory.
    Windows().OpenWindow(menu);
  });
  EXPECT_TRUE(windowScreenInside);
  EXPECT_TRUE(h.Environment().DosScreenShown());
  EXPECT_EQ(heapAtEnd, heapAtStart);
  // The program's end left the DOS screen showing, so the window screen must be entered again to
  // see that the menu is gone from it.
  h.Environment().Windows().EnterWindowScreen();
  EXPECT_FALSE(Shows(h.Screen(), "Fax Menu"));
}

TEST(HeadlessEnvironment, MadeWindowShowsAndItsCloseGivesTheMemoryBack) {
  Headless h;
  h.Run([&] {
    StartCommonLibrary();
    // Measured after the library has started, so that only the window's own memory enters the
    // comparison.
    const std::size_t before = pc::CurrentProgram().heap.MemAvail();
    env::WindowHandle menu = nullptr;
    MakeWindow(menu, WindowLayout{48, {20, 5}, {30, 10, 60, 20}, "Fax Menu"});
    Windows().OpenWindow(menu);
    Windows().WriteAt(menu, 1, 1, "Edit fax");
    const std::string screen = h.Screen();
    EXPECT_TRUE(Shows(screen, "Fax Menu"));
    EXPECT_TRUE(Shows(screen, "Edit fax"));
    Windows().CloseWindow(menu);
    EXPECT_FALSE(Shows(h.Screen(), "Fax Menu"));
    EXPECT_EQ(pc::CurrentProgram().heap.MemAvail(), before);
  });
}

// Each window of the table where README.md says it shows: the cells it
// changes on an empty window screen are its frame and what lies inside.
struct TableWindow {
  const char* name;
  WindowLayout layout;
  int frameLeft, frameTop, frameRight, frameBottom;
};

class WindowTable : public ::testing::TestWithParam<TableWindow> {};

TEST_P(WindowTable, ShowsWhereTheReadmeSays) {
  const TableWindow& c = GetParam();
  Headless h;
  h.Run([&] {
    StartCommonLibrary();
    h.Environment().Present();
    // Held by value, so that opening the window cannot alter the picture it is compared with.
    const screen::CellScreen empty = h.Environment().Screen();
    env::WindowHandle window = nullptr;
    MakeWindow(window, c.layout, "T");
    Windows().OpenWindow(window);
    h.Environment().Present();
    const screen::CellScreen& shown = h.Environment().Screen();
    // Starting values that the first changed cell replaces: 99 lies beyond the 80 columns and 25
    // rows of the largest window in the table, and 0 lies before the first cell. If nothing
    // changed they would survive and fail the comparison.
    int left = 99, top = 99, right = 0, bottom = 0;
    for (int row = 0; row < shown.Rows(); ++row) {
      for (int column = 0; column < shown.Columns(); ++column) {
        // Cells that look the same before and after are skipped. Only the outermost changed cells
        // matter, so blanks inside the window do no harm.
        if (shown.At(row, column) == empty.At(row, column)) continue;
        // Adding 1 turns 0-based cell indexes into screen coordinates: changes in columns 4 to 74
        // give a frame from 5 to 75.
        left = std::min(left, column + 1);
        right = std::max(right, column + 1);
        top = std::min(top, row + 1);
        bottom = std::max(bottom, row + 1);
      }
    }
    EXPECT_EQ(std::vector<int>({left, top, right, bottom}),
              std::vector<int>({c.frameLeft, c.frameTop, c.frameRight, c.frameBottom}));
  });
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTable,
    ::testing::Values(TableWindow{"SendMenu",       kSendMenuWindow,       5, 5, 75, 17},
                      TableWindow{"Scan",           kScanWindow,           5, 5, 75, 17},
                      TableWindow{"Configuration",  kConfigurationWindow,  5, 5, 75, 17},
                      TableWindow{"FaxMenu",        kFaxMenuWindow,        30, 10, 60, 20},
                      TableWindow{"EditorMenu",     kEditorMenuWindow,     60, 2, 78, 9},
                      TableWindow{"Editor",         EditorWindow(80, 25),  1, 1, 80, 25},
                      TableWindow{"SystemMessages", kSystemMessagesWindow, 5, 5, 75, 21},
                      TableWindow{"Files",          FilesWindow(15),       65, 4, 74, 21},
                      TableWindow{"SendFaxRecord",  kSendFaxRecordWindow,  15, 17, 65, 23},
                      TableWindow{"Status",         kStatusWindow,         5, 20, 75, 24},
                      TableWindow{"Error",          ErrorWindow(10),       20, 15, 80, 20},
                      TableWindow{"ScanMessage",    kScanMessageWindow,    25, 7, 55, 10},
                      TableWindow{"NameEntry",      kNameEntryWindow,      30, 19, 70, 22},
                      TableWindow{"FileType",       kFileTypeWindow,       30, 19, 55, 22},
                      TableWindow{"AskKey",         AskKeyWindow(20, "T"), 29, 19, 51, 21}),
    [](const ::testing::TestParamInfo<TableWindow>& info) { return std::string(info.param.name); });
// clang-format on

TEST(HeadlessEnvironment, WindowThatCannotBeMadeIsReportedOnTheDosScreen) {
  Headless h;
  // Small enough that the second window cannot fit: 255 columns by 12 rows at two bytes a cell ask
  // for 6120 bytes.
  h.machine.SetHeapBudget(4096);
  // Each failure message waits for a key, so one Enter is scripted ahead of each MakeWindow. The
  // count of keys left at the end shows that both were used.
  h.Term().PushScript("Enter");
  env::WindowHandle zero = nullptr, big = nullptr;
  h.Run([&] {
    StartCommonLibrary();
    // Zero columns make the requested size 0, which is refused although memory is free.
    MakeWindow(zero, WindowLayout{48, {0, 1}, {30, 20, 70, 21}, "Empty"});
    h.Term().PushScript("Enter");
    MakeWindow(big, WindowLayout{48, {255, 12}, {5, 5, 75, 17}, "Send Menu"});
    // The messages go to the DOS screen while the program works on the window screen, so a plain
    // Screen() would not show them.
    const std::string dos = h.DosScreen();
    EXPECT_TRUE(Shows(dos, "Error defining window: Empty")) << dos;
    EXPECT_TRUE(Shows(dos, "Asked: 0")) << dos;
    EXPECT_TRUE(Shows(dos, "Error defining window: Send Menu")) << dos;
    EXPECT_TRUE(Shows(dos, "Asked: 6120")) << dos;
    EXPECT_TRUE(Shows(dos, "Max  : 3280,3280")) << dos;
  });
  // A failed MakeWindow leaves the handle null, which is what a caller can test.
  EXPECT_EQ(zero, nullptr);
  EXPECT_EQ(big, nullptr);
  EXPECT_EQ(h.Term().KeysLeft(), 0u);
  EXPECT_EQ(h.Environment().SwitchLockDepth(), 0);
}

TEST(HeadlessEnvironment, AskKeyShowsTheQuestionUntilAListedKey) {
  Headless h;
  // The letters c and s occur in the word ESC but are no answers of their own, and F2 is not
  // listed. The final y is accepted and comes back in upper case.
  h.Term().PushScript("c s F2 y");
  std::string whileAsking;
  char answer = 0;
  h.Run([&] {
    StartCommonLibrary();
    // AskKey does not return before it has its answer, so the box can only be observed from inside
    // a present. The last picture that holds the question is kept.
    h.Term().OnPresent([&](const screen::CellScreen&) {
      if (Shows(h.Term().Utf8Text(), "Save changes?")) whileAsking = h.Term().Utf8Text();
    });
    answer = AskKey("Verify", "Save changes? ", "ESC Y N");
    // Removed before the closing check, whose own present would otherwise run the callback again.
    h.Term().OnPresent(nullptr);
    EXPECT_FALSE(Shows(h.Screen(), "Save changes?"));
  });
  EXPECT_EQ(answer, 'Y');
  EXPECT_TRUE(Shows(whileAsking, "Verify")) << whileAsking;
  EXPECT_TRUE(Shows(whileAsking, "Save changes?")) << whileAsking;
}

TEST(HeadlessEnvironment, AskKeyWithAllTakesAnExtendedKeyAsEsc) {
  Headless h;
  // PgDn has no character to return, so under ALL it yields 27, the same value as Esc.
  h.Term().PushScript("PgDn");
  char answer = 0;
  h.Run([&] {
    StartCommonLibrary();
    answer = AskKey("Error Message", "Disk full!!! ", "ALL");
  });
  EXPECT_EQ(answer, 27);
}

TEST(HeadlessEnvironment, ErrorBoxOnTheWindowScreenBeepsAndWaits) {
  Headless h;
  h.Term().PushScript("x");
  std::string whileShown;
  h.Run([&] {
    StartCommonLibrary();
    h.Term().OnPresent([&](const screen::CellScreen&) {
      if (Shows(h.Term().Utf8Text(), "Fax contains")) whileShown = h.Term().Utf8Text();
    });
    // Counted from here, so that a bell rung during start-up would not be mistaken for the box's
    // own.
    const int bells = h.Term().BellCount();
    ErrorBox("Fax contains empty pages");
    h.Term().OnPresent(nullptr);
    EXPECT_EQ(h.Term().BellCount(), bells + 1);
    EXPECT_FALSE(Shows(h.Screen(), "Fax contains empty pages"));
  });
  EXPECT_EQ(h.Term().KeysLeft(), 0u);
  EXPECT_TRUE(Shows(whileShown, "Error")) << whileShown;
  EXPECT_TRUE(Shows(whileShown, "Fax contains empty pages")) << whileShown;
  EXPECT_TRUE(Shows(whileShown, "Press any key to continue")) << whileShown;
}

TEST(HeadlessEnvironment, ErrorBoxOnTheDosScreenWritesItAndGoesOn) {
  Headless h;
  h.Run([&] {
    StartCommonLibrary();
    // ErrorBox picks its form by the screen that is showing, so this switch selects the plain text
    // path.
    Windows().LeaveWindowScreen();
    ErrorBox("Fax contains empty pages");  // no key scripted: a wait would fail the test
    const std::string dos = h.Screen();
    EXPECT_TRUE(Shows(dos, "************* ERROR ***************")) << dos;
    EXPECT_TRUE(Shows(dos, "Task: TEST")) << dos;
    EXPECT_TRUE(Shows(dos, "Message: Fax contains empty pages")) << dos;
    // The line break in front and the blank behind tie the match to the closing row, as the
    // opening row breaks off its stars for the word ERROR.
    EXPECT_TRUE(Shows(dos, "\n*********************************** ")) << dos;
  });
}

// A handle the program allocated and recorded is given back at its end.
TEST(HeadlessEnvironment, ExpandedMemoryOnTheEmsDriver) {
  Headless h;
  ems::EmsDriver driver;
  // Installed before the program runs, so that the library finds the driver when it looks for
  // expanded memory.
  driver.Install(h.machine);
  std::uint16_t frame = 0;
  h.Run([&] {
    StartCommonLibrary();
    ASSERT_TRUE(EmsAvailable());
    frame = EmsPageFrame();
    pc::RegisterRecord r;
    // EMS function 43h allocates BX pages, here 2. It returns status 0 in AH on success and the
    // new handle in DX.
    r.SetAH(0x43);
    r.BX = 2;
    pc::Intr(ems::kEmsVector, r);
    ASSERT_EQ(r.AH(), 0);
    // Recording the handle is what gets it released: the program makes no release call itself, yet
    // the driver has no open handle once Run returns.
    EmsHandleSet().Add(static_cast<std::uint8_t>(r.DX));
    EXPECT_EQ(driver.OpenHandles(), 1u);
  });
  EXPECT_EQ(frame, ems::kPageFrameSegment);
  EXPECT_EQ(driver.OpenHandles(), 0u);
  // The three calls are 41h for the page frame, 43h for the allocation above and 45h for the
  // release at the end. EmsAvailable and EmsPageFrame together therefore cost a single driver
  // call.
  ASSERT_EQ(driver.Calls().size(), 3u);
  EXPECT_EQ(driver.Calls()[0].function, 0x41);
  EXPECT_EQ(driver.Calls()[2].function, 0x45);
}

TEST(HeadlessEnvironment, NoEmsRefusesTheDriver) {
  Headless h;
  ems::EmsDriver driver;
  driver.Install(h.machine);
  // Starts true, so the expectation below holds only if EmsAvailable really ran and refused.
  bool available = true;
  h.Run(
      [&] {
        StartCommonLibrary();
        available = EmsAvailable();
      },
      "/NOEMS");
  EXPECT_FALSE(available);
  // With /NOEMS the installed driver is not even asked, so the refusal comes from the command line
  // and not from a failed call.
  EXPECT_TRUE(driver.Calls().empty());
}

}  // namespace
}  // namespace common
