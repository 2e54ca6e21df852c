/*
 * Checks when the library uses expanded memory and that it gives back the handles a program
 * recorded. A recording INT 67h handler takes the place of the driver; a program starts the
 * environment, then expanded memory, and puts handles into the set, which the exit procedure walks
 * when the program ends. The calls are therefore compared after the machine's Run has returned.
 */
#include "common/expanded_memory.h"

#include <gtest/gtest.h>

#include "common/environment.h"
#include "tests/support/fake_environment.h"
#include "tests/support/library_pc.h"

namespace common {
namespace {

using support::FakeEnvironment;
using support::LibraryPc;

// AH and DX of one call. Function 41h asks for the page frame and 45h releases the handle in DX.
struct EmsCall {
  std::uint8_t function;
  std::uint16_t dx;
  friend bool operator==(const EmsCall&, const EmsCall&) = default;
};

// An INT 67h handler that records its calls; with a device name at offset
// 10 of its segment it is an EMS driver, without one it is not.
struct RecordingEms {
  std::vector<EmsCall> calls;

  // The handler must be installed before the name is written, since the name's segment is read
  // from the vector. The handler keeps a pointer to this object, so the object must stay in place
  // while the machine can still call it.
  RecordingEms(pc::Machine& machine, bool named) {
    machine.InstallInterrupt(0x67, [this](pc::RegisterRecord& r) {
      calls.push_back({r.AH(), r.DX});
      if (r.AH() == 0x41) r.BX = 0xD000;
      // AH = 0 is the EMS status for success.
      r.SetAH(0);
    });
    if (named) machine.Memory().WriteText(pc::SegmentOf(machine.Vector(0x67)), 10, "EMMXXXX0");
  }
};

struct World {
  LibraryPc pc;
  FakeEnvironment fake;
  World() { fake.Install(pc.machine); }

  // Runs a program that starts the environment and expanded memory, then
  // records the given handles.
  bool Run(std::string_view commandLine, std::vector<std::uint8_t> handles = {}) {
    bool available = false;
    pc.machine.AddProgram("TEST", [&] {
      CheckEnvironment();
      InitExpandedMemory();
      available = EmsAvailable();
      // Only marks the handle as in use; no driver call is made until the program ends.
      for (std::uint8_t h : handles) EmsHandleSet().Add(h);
    });
    pc.machine.Run("TEST", commandLine);
    return available;
  }
};

// Handles are added out of order and released in rising order: of 17, 3, 255, 0 and 16, with 16
// removed again, the releases are 0, 3, 17, 255. Handle 0 counts as a real handle.
TEST(ExpandedMemory, WithADriverAsksThePageFrameAndReleasesRecordedHandlesAtTheEnd) {
  World w;
  RecordingEms ems(w.pc.machine, true);
  std::uint16_t frame = 0;
  w.pc.machine.AddProgram("TEST", [&] {
    CheckEnvironment();
    InitExpandedMemory();
    frame = EmsPageFrame();
    for (std::uint8_t h : {17, 3, 255, 0, 16}) EmsHandleSet().Add(h);
    EmsHandleSet().Remove(16);
  });
  w.pc.machine.Run("TEST", "");
  EXPECT_EQ(frame, 0xD000);
  EXPECT_EQ(ems.calls,
            (std::vector<EmsCall>{{0x41, 0}, {0x45, 0}, {0x45, 3}, {0x45, 17}, {0x45, 255}}));
}

TEST(ExpandedMemory, EmptyHandleSetMakesNoReleaseCall) {
  World w;
  RecordingEms ems(w.pc.machine, true);
  EXPECT_TRUE(w.Run(""));
  EXPECT_EQ(ems.calls, (std::vector<EmsCall>{{0x41, 0}}));
}

TEST(ExpandedMemory, WithoutADriverMakesNoCallAndInstallsNoExitProcedure) {
  World w;
  RecordingEms ems(w.pc.machine, false);  // a handler, but no device
  // Handle 5 is recorded all the same, so a release call would show up if an exit procedure had
  // been installed.
  EXPECT_FALSE(w.Run("", {5}));
  EXPECT_TRUE(ems.calls.empty());
}

TEST(ExpandedMemory, AnEntryInTheRegistryCountsAsADriver) {
  World w;
  RecordingEms ems(w.pc.machine, false);
  // The name stands in the registry but not in the handler's segment, so either place is enough.
  w.fake.entries.insert("EMMXXXX0");
  EXPECT_TRUE(w.Run("", {2}));
  EXPECT_EQ(ems.calls, (std::vector<EmsCall>{{0x41, 0}, {0x45, 2}}));
}

// The parameter is compared whole and with its case: /noems and /NOEMSX do not refuse, nor does
// /NOEMS in second place.
TEST(ExpandedMemory, OnlyAnExactFirstParameterRefuses) {
  struct Case {
    const char* commandLine;
    bool available;
  } cases[] = {{"/NOEMS", false}, {"/NOEMS D:\\WORK", false}, {"/noems", true},
               {"D:\\WORK /NOEMS", true}, {"/NOEMSX", true}, {"", true}};
  for (const Case& c : cases) {
    World w;
    RecordingEms ems(w.pc.machine, true);
    EXPECT_EQ(w.Run(c.commandLine), c.available) << c.commandLine;
    // A refusal keeps the driver from being called at all, even for the page frame.
    EXPECT_EQ(ems.calls.empty(), !c.available) << c.commandLine;
  }
}

// Handle 17 is bit 1 of word 1, giving 0002h, and 255 is bit 15 of word 15, giving 8000h. Handle
// 16 would be bit 0 of word 1, which stays clear.
TEST(EmsHandleBits, BitNIsBitNMod16OfWordNDiv16) {
  EmsHandleBits bits;
  bits.Add(0);
  bits.Add(17);
  bits.Add(255);
  EXPECT_EQ(bits.Words()[0], 0x0001);
  EXPECT_EQ(bits.Words()[1], 0x0002);
  EXPECT_EQ(bits.Words()[15], 0x8000);
  EXPECT_TRUE(bits.Has(17));
  EXPECT_FALSE(bits.Has(16));
}

}  // namespace
}  // namespace common
