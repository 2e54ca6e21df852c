/*
 * Each test raises BIOS interrupts, or calls the sound routines, against a machine whose cursor,
 * keyboard and speaker are test objects. Results are checked in the returned registers and in
 * those objects, which the handlers work on directly.
 */
#include "platform/bios/bios.h"
#include "platform/bios/bios_calls.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/machine_pc.h"

namespace bios {
namespace {

class BiosTest : public ::testing::Test, public support::MachinePc {
 protected:
  BiosTest() { InstallBios(machine, {cursor, keys, speaker}); }

  // The function number goes in the high byte of AX, so 0x0200 is function 2. The record comes
  // back as the handler left it.
  pc::RegisterRecord Int(std::uint8_t number, std::uint16_t ax, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    pc::RegisterRecord regs;
    regs.AX = ax;
    regs.CX = cx;
    regs.DX = dx;
    pc::Intr(number, regs);
    return regs;
  }
  // After keyboard function 1, a set zero flag means no key is waiting.
  static bool Zero(const pc::RegisterRecord& regs) { return (regs.Flags & pc::RegisterRecord::kZero) != 0; }

  CursorState cursor;
  ScriptedKeySource keys;
  RecordingSpeaker speaker;
};

TEST_F(BiosTest, CursorShapeAndPositionAreKeptForTheScreen) {
  EXPECT_FALSE(cursor.Hidden());
  Int(kVideoVector, 0x0100, kHiddenCursor);
  EXPECT_TRUE(cursor.Hidden());
  Int(kVideoVector, 0x0200, 0, 0x0C28);  // row 12, column 40
  const auto regs = Int(kVideoVector, 0x0300);
  EXPECT_EQ(regs.CX, kHiddenCursor);
  EXPECT_EQ(regs.DH(), 12);
  EXPECT_EQ(regs.DL(), 40);
  Int(kVideoVector, 0x0100, 0x0D0E);
  EXPECT_FALSE(cursor.Hidden());
  EXPECT_EQ(cursor.Shape(), 0x0D0E);
}

TEST_F(BiosTest, KeyStatusLeavesTheKeyInTheBuffer) {
  EXPECT_TRUE(Zero(Int(kKeyboardVector, 0x0100)));
  const std::uint16_t f1 = KeyWord(59, 0);
  keys.Push(f1);
  keys.PushText("y");
  // Asking twice shows that a status call does not consume the key; only function 0 below removes
  // it.
  for (int i = 0; i < 2; ++i) {
    const auto status = Int(kKeyboardVector, 0x0100);
    EXPECT_FALSE(Zero(status));
    EXPECT_EQ(status.AX, f1);
  }
  EXPECT_EQ(Int(kKeyboardVector, 0x0000).AX, f1);
  EXPECT_EQ(Int(kKeyboardVector, 0x0000).AX, 'y');
  EXPECT_TRUE(Zero(Int(kKeyboardVector, 0x0100)));
}

TEST_F(BiosTest, ReadingBeyondTheScriptFailsInsteadOfWaiting) {
  EXPECT_THROW(Int(kKeyboardVector, 0x0000), std::runtime_error);
}

TEST_F(BiosTest, TonesReachTheSpeaker) {
  Sound(400);
  EXPECT_TRUE(speaker.Sounding());
  NoSound();
  Sound(0);  // no tone at 0 Hz
  // Sound(0) is recorded just as NoSound() is, so the three calls give 400, 0, 0.
  EXPECT_EQ(speaker.Events(), (std::vector<RecordingSpeaker::Event>{{400}, {0}, {0}}));
}

}  // namespace
}  // namespace bios
