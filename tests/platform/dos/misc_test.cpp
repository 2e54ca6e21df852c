/*
 * Covers the INT 21h calls outside files and folders: clock, interrupt vectors, DTA address,
 * version, program end, memory blocks and character output. Date and time are fixed on the machine
 * clock first, so the results do not depend on the host. Error reporting differs between the
 * calls: setting the date or time answers in AL with 0 or FFh, while others set carry and put a
 * code in AX.
 */
#include <gtest/gtest.h>

#include "tests/support/dos_test.h"

namespace dos {
namespace {

using support::DosTest;

TEST_F(DosTest, DateAndTimeComeFromTheMachineClock) {
  machine.Clock().SetFixed({1994, 3, 7, 9, 5, 3});
  auto regs = Call(0x2A00);
  EXPECT_EQ(regs.CX, 1994);
  EXPECT_EQ(regs.DH(), 3);
  EXPECT_EQ(regs.DL(), 7);
  // Weekdays count from Sunday as 0.
  EXPECT_EQ(regs.AL(), 1);  // a Monday
  regs = Call(0x2C00);
  EXPECT_EQ(regs.CH(), 9);
  EXPECT_EQ(regs.CL(), 5);
  EXPECT_EQ(regs.DH(), 3);
}

TEST_F(DosTest, SettingTheDateOrTimeMovesTheClock) {
  machine.Clock().SetFixed({1994, 3, 7, 9, 5, 3});
  pc::RegisterRecord regs;
  regs.CX = 2003;
  regs.SetDH(2);
  regs.SetDL(28);
  EXPECT_EQ(Call(0x2B00, regs).AL(), 0);
  regs = {};
  regs.SetCH(23);
  regs.SetCL(59);
  regs.SetDH(30);
  EXPECT_EQ(Call(0x2D00, regs).AL(), 0);
  // Both calls are read back together to show that setting the time kept the new date.
  const pc::DateTime now = machine.Clock().Now();
  EXPECT_EQ(now.year, 2003);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 28);
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.second, 30);
}

TEST_F(DosTest, ImpossibleDatesAndTimesAreRefusedAndChangeNothing) {
  machine.Clock().SetFixed({1994, 3, 7, 9, 5, 3});
  // 1979 and 2108 lie just outside 1980 to 2107, the years that a seven-bit offset from 1980 can
  // hold. The rest have a month or day that does not exist, such as 29 February in 1994, which is
  // no leap year.
  struct Date {
    std::uint16_t year;
    std::uint8_t month, day;
  } dates[] = {{1979, 12, 31}, {2108, 1, 1}, {1994, 2, 29}, {1994, 13, 1}, {1994, 4, 31}, {1994, 1, 0}};
  for (const Date& d : dates) {
    pc::RegisterRecord regs;
    regs.CX = d.year;
    regs.SetDH(d.month);
    regs.SetDL(d.day);
    EXPECT_EQ(Call(0x2B00, regs).AL(), 0xFF) << d.year << "-" << int(d.month) << "-" << int(d.day);
  }
  pc::RegisterRecord leap;
  // 2000 is a leap year although it ends a century, because it divides by 400.
  leap.CX = 2000;
  leap.SetDH(2);
  leap.SetDL(29);
  EXPECT_EQ(Call(0x2B00, leap).AL(), 0);
  pc::RegisterRecord time;
  time.SetCH(24);
  EXPECT_EQ(Call(0x2D00, time).AL(), 0xFF);
  EXPECT_EQ(machine.Clock().Now().hour, 9);
}

TEST_F(DosTest, VectorsDtaVersionAndPsp) {
  pc::RegisterRecord regs;
  regs.DS = 0x1234;
  regs.DX = 0x5678;
  // The vector number goes in AL and the handler's address in DS:DX; 35h gives it back in ES:BX.
  Call(0x2567, regs);
  EXPECT_EQ(machine.Vector(0x67), pc::MakeFar(0x1234, 0x5678));
  regs = Call(0x3567);
  EXPECT_EQ(regs.ES, 0x1234);
  EXPECT_EQ(regs.BX, 0x5678);

  regs = {};
  regs.DS = program->transferSegment;
  regs.DX = 0x80;
  Call(0x1A00, regs);
  regs = Call(0x2F00);
  EXPECT_EQ(pc::MakeFar(regs.ES, regs.BX), pc::MakeFar(program->transferSegment, 0x80));

  EXPECT_EQ(Call(0x3000).AL(), kVersionMajor);
  EXPECT_EQ(Call(0x6200).BX, program->pspSegment);
}

TEST_F(DosTest, UnknownFunctionsAreInvalid) {
  for (std::uint16_t ah : {0x03, 0x5C, 0x99, 0xFF}) {
    const auto regs = Call(static_cast<std::uint16_t>(ah << 8));
    EXPECT_TRUE(regs.Carry()) << ah;
    EXPECT_EQ(regs.AX, kInvalidFunction) << ah;
  }
}

TEST_F(DosTest, SuccessClearsACarryTheCallerLeftSet) {
  pc::RegisterRecord regs;
  // A stale carry would make a good call look failed, since callers judge the result by this flag.
  regs.Flags = pc::RegisterRecord::kCarry;
  EXPECT_FALSE(Call(0x1900, regs).Carry());
}

TEST_F(DosTest, TerminateAndKeepResidentEndTheProgram) {
  // The low byte of AX is the exit code, so 4C07h ends with 7 and 3103h below with 3.
  machine.AddProgram("QUIT", [this] { Call(0x4C07); });
  machine.AddProgram("STAY", [this] {
    pc::RegisterRecord regs;
    // The amount to keep is counted in paragraphs of 16 bytes: 100h is 4096 bytes.
    regs.DX = 0x100;
    Call(0x3103, regs);
  });
  EXPECT_EQ(machine.Run("QUIT", "").exitCode, 7);
  const pc::RunResult stay = machine.Run("STAY", "");
  EXPECT_TRUE(stay.resident);
  EXPECT_EQ(stay.exitCode, 3);
}

TEST_F(DosTest, TheMemoryBlockShrinksButDoesNotGrowPastWhatThereIs) {
  pc::RegisterRecord regs;
  regs.ES = program->pspSegment;
  regs.BX = 0x1100;
  EXPECT_FALSE(Call(0x4A00, regs).Carry());
  regs.BX = 0xFFFF;
  regs = Call(0x4A00, regs);
  EXPECT_EQ(regs.AX, kInsufficientMemory);
  // A refused resize reports in BX the largest size that would fit, and that value is asked for
  // next.
  const std::uint16_t largest = regs.BX;
  EXPECT_LT(largest, 0xFFFF);
  regs.ES = program->pspSegment;
  EXPECT_FALSE(Call(0x4A00, regs).Carry());  // exactly the largest block fits
  regs.ES = 0x1234;
  EXPECT_EQ(Call(0x4A00, regs).AX, kInvalidMemoryBlock);
}

TEST_F(DosTest, CharacterOutputAndDollarText) {
  pc::RegisterRecord regs;
  regs.SetDL('!');
  Call(0x0200, regs);
  machine.Memory().WriteText(program->transferSegment, 0, "Hello$ignored");
  // 09h prints up to the dollar sign, which ends the text and is not printed itself.
  NameCall(0x0900, "Hello$ignored");
  EXPECT_EQ(console.TakeOutput(), "!Hello");
}

}  // namespace
}  // namespace dos
