/*
 * Checks how a window's record and cell buffer are taken from the program's heap, handed to the
 * environment and given back. MakeWindow allocates the record, then the buffer, and defines the
 * window under the lock; the dispose procedure stored in the record later returns both blocks to
 * the heap they came from. Heap figures taken before and after show that nothing is lost, on
 * success or failure.
 */
#include "common/windows.h"

#include <gtest/gtest.h>

#include "tests/support/library_pc.h"
#include "tests/support/console_lines.h"

namespace common {
namespace {

using support::BoundProgram;
using support::Lines;

pc::FarSpace& Far() { return pc::Machine::Current().Far(); }

TEST(MakeWindow, FillsTheRecordAndDefinesTheWindowUnderTheLock) {
  BoundProgram t;
  env::WindowHandle handle = nullptr;
  MakeWindow(handle, WindowLayout{48, {255, 12}, {5, 5, 75, 17}, "Send Menu"});
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(t.fake.defined.size(), 1u);
  const support::FakeEnvironment::Window& w = t.fake.defined[0];
  EXPECT_EQ(w.handleVariable, &handle);
  EXPECT_EQ(w.record, handle);
  // Recorded while the definition ran, so 1 shows that the lock was held then; the fake's own
  // depth is back to 0 afterwards.
  EXPECT_EQ(w.lockDepth, 1);
  EXPECT_EQ(t.fake.lockDepth, 0);
  EXPECT_EQ(w.style, 48);
  EXPECT_EQ(w.columns, 255);
  EXPECT_EQ(w.rows, 12);
  EXPECT_EQ(std::vector<int>({w.left, w.top, w.right, w.bottom}), std::vector<int>({5, 5, 75, 17}));
  EXPECT_EQ(w.title, "Send Menu");

  EXPECT_EQ(w.cellBuffer, handle->cellBuffer.Get());
  EXPECT_NE(Far().Object(handle->cellBuffer), nullptr);
  EXPECT_EQ(handle->flags, 0x81);  // our bit beside the module's own
  EXPECT_EQ(handle->reserved.Get(), 0u);
  EXPECT_NE(Far().Proc(handle->disposeProc), nullptr);
  for (std::uint8_t b : handle->unused) EXPECT_EQ(b, 0);
  // The order matters here: the definition falls between Lock and Unlock, and the window is
  // cleared after the lock has been released.
  EXPECT_EQ(t.fake.log, (std::vector<std::string>{"Lock", "DefineWindow Send Menu", "Unlock", "ClearWindow"}));
}

TEST(MakeWindow, TakesRecordAndBufferFromTheHeapAndTheDisposeGivesThemBack) {
  BoundProgram t;
  const std::size_t before = t.program->heap.MemAvail();
  env::WindowHandle handle = nullptr;
  MakeWindow(handle, WindowLayout{48, {255, 12}, {5, 5, 75, 17}, "Send Menu"});
  // The record asks for 815 bytes and takes 816. The cells take two bytes each, so 255 * 12 * 2 =
  // 6120, already a multiple of 8.
  EXPECT_EQ(before - t.program->heap.MemAvail(), 816u + 6120u);  // rounded to the heap's 8 bytes
  // Copied out first, because the record that holds this pointer is itself freed by the close.
  const pc::FarPtr buffer = handle->cellBuffer;

  t.fake.CloseWindow(handle);
  EXPECT_EQ(t.program->heap.MemAvail(), before);
  EXPECT_EQ(Far().Object(buffer), nullptr);
  EXPECT_NE(handle, nullptr);  // the handle variable is left as it was
}

TEST(MakeWindow, OneDisposeProcedurePerProgram) {
  BoundProgram t;
  env::WindowHandle a = nullptr, b = nullptr;
  MakeWindow(a, WindowLayout{48, {20, 5}, {30, 10, 60, 20}, "Fax Menu"});
  MakeWindow(b, WindowLayout{48, {12, 6}, {60, 2, 78, 9}, "Editor Menu"});
  // Windows of one program share the procedure but not the buffer, so the procedure has to find
  // what to free through the handle variable passed to it.
  EXPECT_EQ(a->disposeProc.Get(), b->disposeProc.Get());
  EXPECT_NE(a->cellBuffer.Get(), b->cellBuffer.Get());
}

// The windows module discards a window from whichever program runs then.
TEST(FreeWindow, SwitchesToTheOwnersHeap) {
  BoundProgram t;
  env::WindowHandle handle = nullptr;
  const std::size_t before = t.program->heap.MemAvail();
  MakeWindow(handle, WindowLayout{48, {65, 2}, {5, 20, 75, 24}, "Current Fax Status"});
  pc::ProgramContext& other = t.machine.NewProgram("OTHER", "");
  const std::size_t otherBefore = other.heap.MemAvail();
  {
    pc::ProgramScope scope(other);
    // The call runs with the other program current, yet the memory must return to the program that
    // made the window. The current program must also be the same again when the call ends.
    pc::Machine::Current().CallFarProc(handle->disposeProc, &handle);
    EXPECT_EQ(&pc::CurrentProgram(), &other);
  }
  EXPECT_EQ(t.program->heap.MemAvail(), before);
  EXPECT_EQ(other.heap.MemAvail(), otherBefore);
}

TEST(FreeWindow, RepeatedOrStrayCallsFreeNothing) {
  BoundProgram t;
  env::WindowHandle kept = nullptr, handle = nullptr;
  MakeWindow(kept, WindowLayout{48, {20, 5}, {30, 10, 60, 20}, "Fax Menu"});
  const std::size_t withKept = t.program->heap.MemAvail();
  MakeWindow(handle, WindowLayout{48, {20, 5}, {30, 10, 60, 20}, "Fax Menu"});
  // Kept in a local because the first call frees the record from which it would otherwise be read.
  const pc::FarPtr dispose = handle->disposeProc;
  pc::Machine::Current().CallFarProc(dispose, &handle);
  // The handle variable still holds the old address, so a repeated call has to be recognised
  // without relying on a null handle.
  pc::Machine::Current().CallFarProc(dispose, &handle);
  // A zeroed record that MakeWindow did not make; its address must not be taken for one of the
  // program's windows.
  env::WindowRecord foreign{};
  env::WindowHandle stray = &foreign;
  pc::Machine::Current().CallFarProc(dispose, &stray);
  env::WindowHandle empty = nullptr;
  pc::Machine::Current().CallFarProc(dispose, &empty);
  pc::Machine::Current().CallFarProc(dispose, nullptr);
  EXPECT_EQ(t.program->heap.MemAvail(), withKept);
  EXPECT_NE(Far().Object(kept->cellBuffer), nullptr);
}

// One way for MakeWindow to fail. The asked text is the size expected in the message, and
// lockTaken tells whether the record was obtained, which is the point from which the lock is used.
struct Failure {
  const char* name;
  std::size_t heap;
  std::uint8_t columns;
  std::uint16_t rows;
  const char* asked;
  bool lockTaken;
};

class MakeWindowFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(MakeWindowFailure, WritesThreeLinesWaitsForEnterAndLeavesTheHandleEmpty) {
  const Failure& c = GetParam();
  BoundProgram t(c.heap);
  t.console.Feed("\r\nleft over\r\n");
  const std::size_t before = t.program->heap.MemAvail();
  // When the buffer is what fails, the message is composed while the record is still allocated, so
  // both figures are 816 bytes lower than before the call. The record is given back afterwards, as
  // the heap check below requires.
  const std::string max = std::to_string(t.program->heap.MaxAvail() - (c.lockTaken ? 816 : 0));
  const std::string avail = std::to_string(before - (c.lockTaken ? 816 : 0));
  // Starts as a non-null address, so the null found afterwards must have been written by
  // MakeWindow.
  env::WindowHandle handle = reinterpret_cast<env::WindowHandle>(&t);
  MakeWindow(handle, WindowLayout{48, {c.columns, c.rows}, {30, 20, 70, 21}, "Name"});
  EXPECT_EQ(handle, nullptr);
  // The console echoes the empty line typed after the three.
  EXPECT_EQ(Lines(t.console.Output()),
            (std::vector<std::string>{"Error defining window: Name", std::string("Asked: ") + c.asked,
                                      "Max  : " + max + "," + avail + "\a\a", ""}));
  EXPECT_EQ(t.program->heap.MemAvail(), before);
  EXPECT_TRUE(t.fake.defined.empty());
  EXPECT_EQ(t.fake.lockDepth, 0);
  const std::vector<std::string> locking{"Lock", "Unlock"};
  EXPECT_EQ(t.fake.log, c.lockTaken ? locking : std::vector<std::string>());
  EXPECT_TRUE(t.console.InputLeft());  // one line taken, the rest left
}

// Sizes are 16-bit: 128 * 256 * 2 = 65536 wraps to 0 and is refused like a zero dimension. With
// 4096 bytes the record fits but the 6120-byte buffer does not; with 512 even the 815-byte record
// is refused, before the lock is taken.
INSTANTIATE_TEST_SUITE_P(Failures, MakeWindowFailure,
                         ::testing::Values(Failure{"ZeroColumns", 64 * 1024, 0, 1, "0", true},
                                           Failure{"ZeroRows", 64 * 1024, 17, 0, "0", true},
                                           Failure{"SizeWrapsToZero", 64 * 1024, 128, 256, "0", true},
                                           Failure{"TinyHeap", 4096, 255, 12, "6120", true},
                                           Failure{"NoRoomForTheRecord", 512, 20, 5, "815", false}),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

TEST(MakeWindow, TitleIsCutAt255) {
  BoundProgram t;
  env::WindowHandle handle = nullptr;
  MakeWindow(handle, WindowLayout{48, {1, 1}, {1, 1, 2, 2}, std::string(300, 'T')});
  ASSERT_EQ(t.fake.defined.size(), 1u);
  EXPECT_EQ(t.fake.defined[0].title, std::string(255, 'T'));
}

}  // namespace
}  // namespace common
