/*
 * Drives the expanded memory calls of INT 67h through registers, as a program would, on a driver
 * with eight pages. AH carries the function in and the status out, with 0 for success. Page counts
 * and handles carry over within a test, so later checks rely on earlier allocations.
 */
#include "platform/ems/ems.h"

#include <gtest/gtest.h>

#include "tests/support/machine_pc.h"

namespace ems {
namespace {

pc::RegisterRecord Call(std::uint8_t function, std::uint16_t bx = 0, std::uint16_t dx = 0, std::uint8_t al = 0) {
  pc::RegisterRecord r;
  r.SetAH(function);
  r.SetAL(al);
  r.BX = bx;
  r.DX = dx;
  pc::Intr(kEmsVector, r);
  return r;
}

class EmsTest : public ::testing::Test, public support::MachinePc {
 protected:
  EmsTest() : driver_(8) { driver_.Install(machine); }
  EmsDriver driver_;
};

TEST_F(EmsTest, DeviceNameSitsAtOffsetTenOfTheVectorSegment) {
  // Programs look for the driver by this name, using only the segment of the vector and ignoring
  // its offset.
  const std::uint16_t segment = pc::SegmentOf(machine.Vector(kEmsVector));
  EXPECT_EQ(machine.Memory().ReadZ(segment, 10, 8), "EMMXXXX0");
}

TEST_F(EmsTest, StatusFrameVersionAndCounts) {
  EXPECT_EQ(Call(0x40).AH(), 0);
  const pc::RegisterRecord frame = Call(0x41);
  EXPECT_EQ(frame.AH(), 0);
  EXPECT_EQ(frame.BX, kPageFrameSegment);
  const pc::RegisterRecord version = Call(0x46);
  EXPECT_EQ(version.AH(), 0);
  // The version is two decimal digits, one in each half of the byte: 40h is 4.0.
  EXPECT_EQ(version.AL(), 0x40);
  const pc::RegisterRecord counts = Call(0x42);
  EXPECT_EQ(counts.BX, 8);
  EXPECT_EQ(counts.DX, 8);
}

TEST_F(EmsTest, AllocateMapAndDeallocate) {
  const pc::RegisterRecord a = Call(0x43, 3);
  ASSERT_EQ(a.AH(), 0);
  const std::uint16_t handle = a.DX;
  EXPECT_NE(handle, 0);
  EXPECT_EQ(Call(0x42).BX, 5);
  // BX is the page within the handle and AL the slot in the frame. Three pages are numbered 0 to 2
  // and the slots 0 to 3, so this is the last valid pair.
  EXPECT_EQ(Call(0x44, 2, handle, 3).AH(), 0);
  EXPECT_EQ(Call(0x44, 3, handle, 0).AH(), status::kLogicalPageRange);
  EXPECT_EQ(Call(0x44, 0, handle, 4).AH(), status::kPhysicalPageRange);
  EXPECT_EQ(Call(0x45, 0, handle).AH(), 0);
  EXPECT_EQ(Call(0x42).BX, 8);
  // A handle is gone once released.
  EXPECT_EQ(Call(0x45, 0, handle).AH(), status::kInvalidHandle);
  EXPECT_EQ(Call(0x44, 0, handle, 0).AH(), status::kInvalidHandle);
}

TEST_F(EmsTest, AllocationRefusals) {
  struct Case {
    std::uint16_t pages;
    std::uint8_t status;
  };
  // Nine pages exceed the eight that exist. Further down, three fail for another reason: six are
  // taken and two are free.
  for (const Case& c : {Case{0, status::kZeroPages}, Case{9, status::kTooFewTotalPages}}) {
    EXPECT_EQ(Call(0x43, c.pages).AH(), c.status) << c.pages;
  }
  ASSERT_EQ(Call(0x43, 6).AH(), 0);
  EXPECT_EQ(Call(0x43, 3).AH(), status::kTooFewFreePages);
  EXPECT_EQ(driver_.OpenHandles(), 1u);
}

TEST_F(EmsTest, UnknownFunctionAndTheRecord) {
  EXPECT_EQ(Call(0x4F).AH(), status::kUnknownFunction);
  Call(0x45, 0, 17);
  ASSERT_EQ(driver_.Calls().size(), 2u);
  // Refused calls are recorded too, with the status they returned as the last field.
  EXPECT_EQ(driver_.Calls()[0], (EmsCall{0x4F, 0, 0, 0, status::kUnknownFunction}));
  EXPECT_EQ(driver_.Calls()[1], (EmsCall{0x45, 0, 17, 0, status::kInvalidHandle}));
}

}  // namespace
}  // namespace ems
