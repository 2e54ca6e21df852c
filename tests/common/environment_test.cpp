/*
 * Checks how a program binds itself to the RIXO environment at its start and lets go of it at its
 * end. A fake environment is installed in the machine first, then a program starts the library,
 * and the tests look at the exit code, the console, the heap or the fake's log. Start, program
 * body and exit hook write to that same log, so the tests cut it by position: nine entries of
 * binding, a screen switch if one was needed, the body's own entries, then the exit hook's, with
 * the release of the program last.
 */
#include "common/environment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/windows.h"
#include "tests/support/console_lines.h"
#include "tests/support/fake_environment.h"
#include "tests/support/library_pc.h"

namespace common {
namespace {

using support::FakeEnvironment;
using support::Lines;
using support::LibraryPc;

struct Refusal {
  const char* name;
  // Spoils one thing in an environment that is otherwise complete. A plain function pointer is
  // enough because the lambdas given below capture nothing.
  void (*arrange)(FakeEnvironment&, pc::Machine&);
  int exitCode;
  const char* message;
};

class EnvironmentRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(EnvironmentRefusal, EndsWithItsMessageAndCode) {
  LibraryPc pc;
  FakeEnvironment fake;
  fake.Install(pc.machine);
  // Has to come after Install, as two of the cases overwrite the service vector and need their
  // value to be the one the program finds.
  GetParam().arrange(fake, pc.machine);
  bool ranOn = false;
  pc.machine.AddProgram("TEST", [&] {
    StartCommonLibrary();
    // Reached only if the start returns; a refusal must end the program inside StartCommonLibrary,
    // which leaves ranOn false.
    ranOn = true;
  });
  const pc::RunResult result = pc.machine.Run("TEST", "");
  EXPECT_EQ(result.exitCode, GetParam().exitCode);
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(Lines(pc.console.Output()), std::vector<std::string>{GetParam().message});
  // A refusal halfway through the binding must not leave task switching locked.
  EXPECT_EQ(fake.lockDepth, 0);
}

// A missing or unusable environment ends with code 1 and one shared message. A missing keyboard or
// windows module has a message of its own and ends with code 0, so the exit code alone does not
// tell such a refusal from a normal end.
INSTANTIATE_TEST_SUITE_P(
    Refusals, EnvironmentRefusal,
    ::testing::Values(
        Refusal{"NoVector", [](FakeEnvironment&, pc::Machine& m) { m.SetVector(env::kServiceVector, 0); }, 1,
                "This program requiers RIXO operating environment..."},
        Refusal{"VectorNamesNoTable",
                [](FakeEnvironment&, pc::Machine& m) { m.SetVector(env::kServiceVector, pc::MakeFar(0x1234, 8)); }, 1,
                "This program requiers RIXO operating environment..."},
        Refusal{"NotLive", [](FakeEnvironment& f, pc::Machine&) { f.ident = 0x1234; }, 1,
                "This program requiers RIXO operating environment..."},
        Refusal{"NoEnvironmentModule", [](FakeEnvironment& f, pc::Machine&) { f.environmentTable = false; }, 1,
                "This program requiers RIXO operating environment..."},
        Refusal{"NoKeyboard", [](FakeEnvironment& f, pc::Machine&) { f.keyboardPresent = false; }, 0,
                "Zenta Keyboard not loaded..."},
        Refusal{"NoWindows", [](FakeEnvironment& f, pc::Machine&) { f.windowsPresent = false; }, 0,
                "Zenta Windows not loaded..."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(Environment, BindsTheModulesInOrderWithTheKeyboardUnderTheLock) {
  LibraryPc pc;
  FakeEnvironment fake;
  fake.Install(pc.machine);
  pc.machine.AddProgram("TEST", [&] {
    StartEnvironment();
    EXPECT_EQ(&Env(), static_cast<env::EnvServiceTable*>(&fake));
    EXPECT_EQ(&Windows(), static_cast<env::WindowOps*>(&fake));
    EXPECT_EQ(&Keyboard(), static_cast<env::KeyboardOps*>(&fake));
    EXPECT_EQ(&OwnProgram(), &pc::CurrentProgram());
    // Marks in the log where the start is over, so the comparison below also proves that nothing
    // more was called before the body went on.
    fake.log.push_back("main");
  });
  const pc::RunResult result = pc.machine.Run("TEST", "");
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<std::string> expected{"GetModule 32768", "Lock",  "GetModule 8", "Unlock", "ModulePresent 8",
                                          "ModulePresent 2", "Lock",  "GetModule 2", "Unlock", "main"};
  // The log runs on past "main" with the exit hook's calls, so only its beginning is compared. The
  // size is asserted first because the slice would otherwise reach past the end of the log.
  ASSERT_GE(fake.log.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(fake.log.begin(), fake.log.begin() + expected.size()), expected);
  EXPECT_TRUE(pc.console.Output().empty());
}

TEST(Environment, TablesAreKeptPerProgram) {
  LibraryPc pc;
  FakeEnvironment fake;
  fake.Install(pc.machine);
  pc::ProgramContext& bound = pc.machine.NewProgram("ONE", "");
  pc::ProgramContext& other = pc.machine.NewProgram("TWO", "");
  {
    // The scope makes ONE the current program just for this block; the binding made here must stay
    // with ONE when TWO becomes current.
    pc::ProgramScope scope(bound);
    StartEnvironment();
  }
  pc::ProgramScope scope(other);
  EXPECT_FALSE(EnvironmentBound());
  EXPECT_THROW(Windows(), std::logic_error);
}

// The log entries expected for one pairing of screens: atStart is what follows the nine binding
// entries, atEnd is what the exit hook logs before it releases the program.
struct ScreenCase {
  bool dosAtStart;
  bool dosAtEnd;
  std::vector<std::string> atStart, atEnd;
};

class ExitHookScreen : public ::testing::TestWithParam<ScreenCase> {};

// The exit hook gives back the screen the program found, whichever shows at the end.
TEST_P(ExitHookScreen, RestoresTheScreenThenReleasesTheProgram) {
  const ScreenCase& c = GetParam();
  LibraryPc pc;
  FakeEnvironment fake;
  fake.Install(pc.machine);
  fake.dosScreen = c.dosAtStart;
  std::uint16_t psp = 0;
  std::size_t startEnd = 0;
  pc.machine.AddProgram("TEST", [&] {
    StartEnvironment();
    psp = pc::CurrentProgram().pspSegment;
    startEnd = fake.log.size();
    // Sets the state directly, so the switch leaves no log entry and whatever follows startEnd
    // comes from the exit hook.
    fake.dosScreen = c.dosAtEnd;
    // Ends the program from within its body; the code 3 must come through the exit hook unchanged.
    pc::Halt(3);
  });
  EXPECT_EQ(pc.machine.Run("TEST", "").exitCode, 3);

  // Skips the nine entries from "GetModule 32768" to the second "Unlock", which the binding test
  // above spells out. A change in the binding sequence changes this 9 too.
  const std::vector<std::string> start(fake.log.begin() + 9, fake.log.begin() + static_cast<long>(startEnd));
  EXPECT_EQ(start, c.atStart);
  std::vector<std::string> end(fake.log.begin() + static_cast<long>(startEnd), fake.log.end());
  std::vector<std::string> expectedEnd = c.atEnd;
  expectedEnd.push_back("ReleaseOwner " + std::to_string(psp));
  EXPECT_EQ(end, expectedEnd);
}

// A program that found the DOS screen enters the window screen at its start and leaves it at its
// end, even if DOS shows again by then. One that found the window screen switches only if DOS
// shows at the end.
INSTANTIATE_TEST_SUITE_P(Screens, ExitHookScreen,
                         ::testing::Values(ScreenCase{false, false, {}, {}},
                                           ScreenCase{false, true, {}, {"EnterWindowScreen"}},
                                           ScreenCase{true, false, {"EnterWindowScreen"}, {"LeaveWindowScreen"}},
                                           ScreenCase{true, true, {"EnterWindowScreen"}, {"LeaveWindowScreen"}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return std::string(info.param.dosAtStart ? "Dos" : "Windows") + "AtStart" +
                                  (info.param.dosAtEnd ? "Dos" : "Windows") + "AtEnd";
                         });

// Exit procedures run last added first, so the one added before StartEnvironment has to log after
// the library's hook.
TEST(Environment, ExitHookRunsBeforeEarlierExitProcedures) {
  LibraryPc pc;
  FakeEnvironment fake;
  fake.Install(pc.machine);
  pc.machine.AddProgram("TEST", [&] {
    pc::CurrentProgram().AddExitProc([&] { fake.log.push_back("earlier"); });
    StartEnvironment();
  });
  pc.machine.Run("TEST", "");
  ASSERT_GE(fake.log.size(), 2u);
  EXPECT_EQ(fake.log.back(), "earlier");
  // rfind from position 0 tests for a prefix, as the number after the name is the program's own
  // segment.
  EXPECT_EQ(fake.log[fake.log.size() - 2].rfind("ReleaseOwner", 0), 0u);
}

// Windows still open at the end are handed back through the dispose
// procedure while the program's heap is still there.
TEST(Environment, ExitHookFreesTheWindowsStillOpen) {
  LibraryPc pc;
  FakeEnvironment fake;
  fake.Install(pc.machine);
  std::size_t freeBefore = 0, freeAfter = 0;
  // Lives outside the program's body because the window is still open when the body returns, and
  // the exit hook gets to it only then.
  env::WindowHandle left = nullptr;
  pc.machine.AddProgram("TEST", [&] {
    // Installed first, so it runs after the library's exit hook.
    pc::CurrentProgram().AddExitProc([&] { freeAfter = pc::CurrentProgram().heap.MemAvail(); });
    StartEnvironment();
    // Measured between the start and MakeWindow, so the comparison covers just what the window
    // took from the heap.
    freeBefore = pc::CurrentProgram().heap.MemAvail();
    MakeWindow(left, WindowLayout{48, {20, 5}, {30, 10, 60, 20}, "Fax Menu"});
  });
  pc.machine.Run("TEST", "");
  EXPECT_TRUE(fake.windows.empty());
  EXPECT_EQ(freeAfter, freeBefore);
}

}  // namespace
}  // namespace common
