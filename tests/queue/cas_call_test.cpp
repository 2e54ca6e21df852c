/*
 * Checks the registers and memory that the CAS calls hand to the driver on INT 2Fh, and what they
 * bring back. A recording driver stands on the vector; a test sets answer_, makes the call, then
 * looks at Calls() for the registers as they came in and at the return value and LastCasResult()
 * for the answer. Texts and records travel through the current program's transfer segment,
 * addressed by DS:DX.
 */
#include "queue/cas_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "tests/support/praven_pc.h"

namespace queue {
namespace {

// A driver stand-in on INT 2Fh that records what each call brought and
// answers as the test says.
class CasCallTest : public ::testing::Test, public support::PravenPc {
 protected:
  CasCallTest() {
    InstallRecordingDriver([this](pc::RegisterRecord& regs) {
      // Looked up at call time, so a test can change answer_ between calls; with none set the
      // registers go back as they came.
      if (answer_) answer_(regs);
    });
  }

  pc::ConventionalMemory& Memory() { return machine.Memory(); }
  std::string TextAt(const pc::RegisterRecord& regs) { return machine.Memory().ReadZ(regs.DS, regs.DX); }

  std::function<void(pc::RegisterRecord&)> answer_;
};

TEST_F(CasCallTest, InstalledLooksAtAlOnlyAndKeepsTheWholeAx) {
  struct Case {
    std::uint16_t ax;
    bool installed;
  };
  // 12FFh counts as installed since AL is FFh; FF00h does not, though its AH is FFh.
  for (const Case c : {Case{0xFFFF, true}, Case{0x00FF, true}, Case{0x12FF, true}, Case{0xFF00, false},
                       Case{0xCB00, false}, Case{0x00FE, false}}) {
    answer_ = [&](pc::RegisterRecord& regs) { regs.AX = c.ax; };
    EXPECT_EQ(CasInstalled(), c.installed) << std::hex << c.ax;
    EXPECT_EQ(LastCasResult(), static_cast<std::int16_t>(c.ax));
  }
  // The record holds AX as the call brought it, not as the answer changed it.
  EXPECT_EQ(Calls().back().AX, 0xCB00);
}

TEST_F(CasCallTest, NoDriverOnTheVectorIsNotInstalled) {
  machine.SetVector(cas::kMultiplexInterrupt, 0);
  EXPECT_FALSE(CasInstalled());
}

TEST_F(CasCallTest, SubmitTaskPassesTheZeroTerminatedPathInConventionalMemory) {
  answer_ = [](pc::RegisterRecord& regs) { regs.AX = 18; };
  // The folder is 11 characters, so the path has 78, the longest that is passed on.
  const std::string path = "C:\\FAX\\DOC\\" + std::string(78 - 11, 'A');
  ASSERT_EQ(path.size(), 78u);
  Memory().SetByte(program->transferSegment, 78, 'X');  // must be overwritten by the zero

  EXPECT_EQ(CasSubMitTask(path), 18);
  ASSERT_EQ(Calls().size(), 1u);
  const pc::RegisterRecord& r = Calls()[0];
  EXPECT_EQ(r.AX, 0xCB01);
  EXPECT_EQ(r.DS, program->transferSegment);
  EXPECT_EQ(TextAt(r), path);
  EXPECT_EQ(Memory().Byte(r.DS, static_cast<std::uint16_t>(r.DX + 78)), 0);
  EXPECT_EQ(r.BX | r.CX | r.SI | r.DI | r.BP | r.ES, 0) << "only DS:DX is set";
  EXPECT_EQ(LastCasResult(), 18);
}

TEST_F(CasCallTest, PathsTooLongForTheDriverAreRefusedNotCut) {
  // A value left from before shows that a refusal stores its own result too.
  LastCasResult() = 5;
  EXPECT_EQ(CasSubMitTask(std::string(79, 'A')), cas::kPathNotFound);
  EXPECT_EQ(LastCasResult(), cas::kPathNotFound);
  // This call has a larger limit than the one for tasks: 254 characters pass, 255 do not.
  EXPECT_EQ(CasMoveRfile(3, 1, std::string(255, 'B')), cas::kPathNotFound);
  EXPECT_TRUE(Calls().empty());

  answer_ = [](pc::RegisterRecord& regs) { regs.AX = 0; };
  EXPECT_EQ(CasMoveRfile(3, 1, std::string(254, 'B')), 0);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(TextAt(Calls()[0]).size(), 254u);
}

TEST_F(CasCallTest, FindFirstSetsItsRegistersAndAlwaysTakesBx) {
  answer_ = [](pc::RegisterRecord& regs) {
    regs.AX = static_cast<std::uint16_t>(-516);
    regs.BX = 0x1234;
  };
  std::uint16_t handle = 0;
  EXPECT_EQ(CasFindFirst(0, cas::kNewestFirst, cas::QueueId::kReceive, handle), -516);
  // BX is handed over though the call failed, so a caller must look at the result before using the
  // handle.
  EXPECT_EQ(handle, 0x1234);
  const pc::RegisterRecord& r = Calls()[0];
  EXPECT_EQ(r.AX, 0xCB05);
  EXPECT_EQ(r.CX, 0);
  EXPECT_EQ(r.DH(), 1);
  EXPECT_EQ(r.DL(), 1);

  CasFindFirst(cas::kAnyStatus, cas::kOldestFirst, cas::QueueId::kLog, handle);
  EXPECT_EQ(Calls()[1].CX, 0xFFFF);
  // DH 0 is oldest first and DL 2 the log queue.
  EXPECT_EQ(Calls()[1].DX, 0x0002);
}

TEST_F(CasCallTest, DriverInfoComesBackFromTheBufferAndAnUnfilledBlockStaysAsItWas) {
  answer_ = [this](pc::RegisterRecord& regs) {
    Memory().WriteText(regs.DS, static_cast<std::uint16_t>(regs.DX + 96), "OFFICE");
    regs.AX = 0;
  };
  DriverInfoBlock block{};
  CasGetDriverInfo(block);
  EXPECT_EQ(Calls()[0].AX, 0xCB0E);
  EXPECT_EQ(block.senderName.Str(), "OFFICE");

  answer_ = [](pc::RegisterRecord& regs) { regs.AX = static_cast<std::uint16_t>(-257); };
  // Starts at zero, so a nonzero byte copied back by the failing call would show.
  DriverInfoBlock untouched{};
  EXPECT_EQ(CasGetDriverInfo(untouched), -257);
  const std::uint8_t* bytes = pc::BytesOf(untouched);
  for (std::size_t i = 0; i < sizeof untouched; ++i) ASSERT_EQ(bytes[i], 0);
}

TEST_F(CasCallTest, EventStatusFillsTheAreaAndTakesTheHandle) {
  answer_ = [this](pc::RegisterRecord& regs) {
    Memory().SetWord(regs.DS, static_cast<std::uint16_t>(regs.DX + 2), 3);             // sending
    Memory().SetWord(regs.DS, static_cast<std::uint16_t>(regs.DX + 131), 2);           // pages done
    // The file record follows the 383-byte header, and its count of bytes sent is at offset 3.
    Memory().SetByte(regs.DS, static_cast<std::uint16_t>(regs.DX + 383 + 3), 0x39);  // bytes
    regs.AX = 0;
    regs.BX = 7;
  };
  EventStatus status{};
  std::uint16_t handle = 0;
  EXPECT_EQ(CasGetEventStatus(status, handle), 0);
  EXPECT_EQ(Calls()[0].AX, 0xCB10);
  EXPECT_EQ(handle, 7);
  EXPECT_EQ(status.header.status, 3);
  EXPECT_EQ(status.header.pagesDone, 2);
  EXPECT_EQ(status.file.bytesTransmitted, 0x39);
}

TEST_F(CasCallTest, MoveRfileSetsHandleFileNumberAndPath) {
  CasMoveRfile(0x0102, 1, "C:\\FAX\\DOC\\SCAN.PCX");
  const pc::RegisterRecord& r = Calls()[0];
  EXPECT_EQ(r.AX, 0xCB14);
  EXPECT_EQ(r.BX, 0x0102);
  EXPECT_EQ(r.CX, 1);
  EXPECT_EQ(TextAt(r), "C:\\FAX\\DOC\\SCAN.PCX");
}

TEST_F(CasCallTest, SingleFileBlockReachesTheDriverByteForByte) {
  SingleFileBlock block = ZeroRecord<SingleFileBlock>();
  block.sendTime = 29632;
  block.path.Assign("C:\\FAX\\DOC\\A.TXT");
  block.dialString.Assign("T0,123");
  std::vector<std::uint8_t> seen(sizeof block);
  answer_ = [&](pc::RegisterRecord& regs) {
    Memory().Read(regs.DS, regs.DX, seen);
    regs.AX = 9;
  };
  EXPECT_EQ(CasSubMitSingleFile(block), 9);
  EXPECT_EQ(Calls()[0].AX, 0xCB15);
  // Compares the whole record, so the bytes of unused fields must arrive as zero too.
  EXPECT_EQ(std::memcmp(seen.data(), pc::BytesOf(block), sizeof block), 0);
}

TEST_F(CasCallTest, LastResultBelongsToEachProgram) {
  answer_ = [](pc::RegisterRecord& regs) { regs.AX = 0x00FF; };
  CasInstalled();
  pc::ProgramContext& other = machine.NewProgram("TIVORA", "");
  {
    // Makes the other program current until the end of the block; LastCasResult() and the transfer
    // segment are then that program's.
    pc::ProgramScope inOther(other);
    EXPECT_EQ(LastCasResult(), 0);
    answer_ = [](pc::RegisterRecord& regs) { regs.AX = 4; };
    CasSubMitTask("C:\\RIXO\\FAX\\ECFFTR.REC");
    EXPECT_EQ(LastCasResult(), 4);
    EXPECT_EQ(Calls().back().DS, other.transferSegment);
  }
  // The answer 4 went into the other program's result, and this one's is untouched.
  EXPECT_EQ(LastCasResult(), 0x00FF);
}

}  // namespace
}  // namespace queue
