/*
 * Runs small programs on a Machine and checks how they end, how interrupt vectors chain, and where
 * a program finds its command line and environment. A program is a callable registered under a
 * name; while Run executes it, it is the current program, which is how free functions such as Halt
 * reach it. The clock is tested without a machine.
 */
#include "platform/pc/machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pc {
namespace {


TEST(Machine, HaltFromNestedCallRunsExitChainInReverseOrder) {
  Machine machine;
  std::vector<std::string> ran;
  machine.AddProgram("TEST", [&] {
    CurrentProgram().AddExitProc([&] { ran.push_back("first"); });
    CurrentProgram().AddExitProc([&] { ran.push_back("second"); });
    std::function<void(int)> nest = [&](int depth) {
      // Halt must not return: if it did, nest would go on calling itself with -1, -2 and so on.
      if (depth == 0) Halt(7);
      nest(depth - 1);
    };
    nest(5);
  });
  const RunResult result = machine.Run("test", "");
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_FALSE(result.resident);
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "first"}));
  EXPECT_TRUE(machine.Programs().empty());
}

TEST(Machine, KeepResidentSkipsExitChainAndKeepsContext) {
  Machine machine;
  bool ranExit = false;
  machine.AddProgram("TSR", [&] {
    CurrentProgram().AddExitProc([&] { ranExit = true; });
    KeepResident(0);
  });
  const RunResult result = machine.Run("TSR", "X");
  EXPECT_TRUE(result.resident);
  EXPECT_FALSE(ranExit);
  ASSERT_EQ(machine.Programs().size(), 1u);
  EXPECT_EQ(machine.Programs()[0]->name, "TSR");
}

TEST(Machine, InterruptHandlersChainToThePreviousVector) {
  Machine machine;
  std::vector<int> calls;
  machine.InstallInterrupt(0x2F, [&](RegisterRecord&) { calls.push_back(1); });
  // Read before the second install; afterwards the vector would name the new handler, which would
  // then chain to itself.
  const FarPtr previous = machine.Vector(0x2F);
  machine.InstallInterrupt(0x2F, [&, previous](RegisterRecord& r) {
    calls.push_back(2);
    if (r.AH() != 0xCB) Machine::Current().CallInterrupt(previous, r);
  });
  RegisterRecord r;
  r.AX = 0x1600;
  Intr(0x2F, r);
  // AH is now 0xCB, so the newer handler does not chain and only 2 is added.
  r.AX = 0xCB00;
  Intr(0x2F, r);
  EXPECT_EQ(calls, (std::vector<int>{2, 1, 2}));
}

TEST(Machine, CommandTailAndEnvironmentAreInProcessMemory) {
  Machine machine;
  machine.MasterEnvironment() = {"RIXO=C:\\RIXO", "PATH=C:\\"};
  ProgramContext& p = machine.NewProgram("praven", "D:\\WORK 43 80");
  ConventionalMemory& m = machine.Memory();
  // The 13 characters are stored after a leading blank, so the length byte at 0x80 is 14 and the
  // text starts at 0x81.
  EXPECT_EQ(m.Byte(p.pspSegment, 0x80), 14);
  EXPECT_EQ(m.ReadZ(p.pspSegment, 0x81, 14), " D:\\WORK 43 80");
  EXPECT_EQ(m.Word(p.pspSegment, 0x2C), p.environmentSegment);
  EXPECT_EQ(m.ReadZ(p.environmentSegment, 0), "RIXO=C:\\RIXO");
  EXPECT_EQ(p.name, "PRAVEN");
}

TEST(Clock, FixedTimeAndOffsetMoveTogether) {
  Clock clock;
  clock.SetFixed(DateTime{2026, 12, 22, 9, 5, 3});
  clock.Advance(std::chrono::seconds(86400 + 60));
  const DateTime now = clock.Now();
  EXPECT_EQ(now.year, 2026);
  EXPECT_EQ(now.month, 12);
  EXPECT_EQ(now.day, 23);
  EXPECT_EQ(now.minute, 6);
  // A day and a minute later is Wednesday 23 December 2026, which is 3 when Sunday is 0.
  EXPECT_EQ(now.dayOfWeek, 3);
}

}  // namespace
}  // namespace pc
