/*
 * Checks the service table through which programs find the environment. The table is reached
 * through an interrupt vector, and from it come the module interfaces, the registry of named
 * entries and the current task. Tests of the options build an environment of their own beside the
 * fixture's, because the options are given at construction.
 */
#include "tests/support/env_test.h"

namespace env::testing {
namespace {

using support::EnvTest;

using ServicesTest = EnvTest;

// The vector holds a far pointer, which is resolved to the object behind it. The result is null on
// a machine where no environment was installed. The cast relies on nothing but a service table
// being put there.
EnvServiceTable* TableInVector(pc::Machine& machine) {
  return static_cast<EnvServiceTable*>(machine.Far().Object(machine.Vector(kServiceVector)));
}

TEST_F(ServicesTest, VectorHoldsTheServiceTable) {
  EnvServiceTable* table = TableInVector(machine);
  ASSERT_EQ(table, &Environment().Services());
  EXPECT_EQ(*table->IdentWordPtr(), kLiveIdent);
  ModuleInterface iface;
  table->GetModule(kEnvironmentModule, iface);
  EXPECT_EQ(iface.table, static_cast<void*>(table));
}

TEST_F(ServicesTest, ModulesPresentAsConfigured) {
  struct Case {
    bool keyboard, windows;
  };
  for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    screen::HeadlessFrontEnd term;
    env::Environment environment(term, EnvironmentOptions{.keyboardModule = c.keyboard, .windowsModule = c.windows});
    EnvServiceTable& table = environment.Services();
    EXPECT_EQ(table.ModulePresent(kKeyboardModule), c.keyboard);
    EXPECT_EQ(table.ModulePresent(kWindowsModule), c.windows);
    EXPECT_TRUE(table.ModulePresent(kEnvironmentModule));
    ModuleInterface keyboard, windows;
    table.GetModule(kKeyboardModule, keyboard);
    table.GetModule(kWindowsModule, windows);
    EXPECT_EQ(keyboard.table != nullptr, c.keyboard);
    EXPECT_EQ(windows.table != nullptr, c.windows);
    if (c.windows) {
      // The interface is an untyped pointer, so it has to be cast back to WindowOps before it is
      // compared with the environment's windows.
      EXPECT_EQ(static_cast<WindowOps*>(windows.table), &environment.Windows());
    }
  }
  ModuleInterface other;
  Environment().Services().GetModule(5, other);
  EXPECT_EQ(other.table, nullptr);
}

TEST_F(ServicesTest, NoInstallLeavesNoEnvironment) {
  pc::Machine bare;
  screen::HeadlessFrontEnd term;
  env::Environment environment(term);
  EXPECT_EQ(TableInVector(bare), nullptr);
}

// Registering a name again replaces its entry: INITFAX runs the second procedure and "old" is not
// recorded. Names are compared with regard to case.
TEST_F(ServicesTest, RegistryKeepsNamedEntries) {
  EnvServiceTable& table = Environment().Services();
  std::vector<std::string> calls;
  table.RegisterEntry("TIVORA", [&](const EntryArgs& args) { calls.push_back("tivora " + args.at(0).Str()); });
  table.RegisterEntry("INITFAX", [&](const EntryArgs&) { calls.push_back("old"); });
  table.RegisterEntry("INITFAX", [&](const EntryArgs&) { calls.push_back("initfax"); });
  EXPECT_TRUE(table.EntryPresent("TIVORA"));
  EXPECT_FALSE(table.EntryPresent("EMMXXXX0"));
  EXPECT_FALSE(table.EntryPresent("tivora"));
  EntryProc proc;
  table.GetEntry("INITFAX", proc);
  proc({});
  table.GetEntry("TIVORA", proc);
  proc({"C:\\DOC\\A.TXT", "0301234"});
  // The variable still holds the entry fetched before, so this also shows that a failed lookup
  // empties it and the caller can test it.
  table.GetEntry("MISSING", proc);
  EXPECT_FALSE(proc);
  EXPECT_EQ(calls, (std::vector<std::string>{"initfax", "tivora C:\\DOC\\A.TXT"}));
}

TEST_F(ServicesTest, CurrentTaskIsTheCurrentProgram) {
  EnvServiceTable& table = Environment().Services();
  EXPECT_EQ(table.CurrentTaskPtr()->name.View(), "TESTPROG");
  pc::ProgramContext& other = machine.NewProgram("tivora", "");
  // The task follows the machine's current program, which is the other one while this scope lives.
  // Its name comes back in capitals.
  pc::ProgramScope scope(other);
  EXPECT_EQ(table.CurrentTaskPtr()->name.View(), "TIVORA");
}

TEST_F(ServicesTest, ExpandedMemoryFlagFollowsTheOption) {
  EXPECT_FALSE(*Windows().ExpandedMemoryFlag());
  screen::HeadlessFrontEnd term;
  env::Environment withEms(term, EnvironmentOptions{.expandedMemory = true});
  EXPECT_TRUE(*withEms.Windows().ExpandedMemoryFlag());
}

}  // namespace
}  // namespace env::testing
