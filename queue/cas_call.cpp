/*
 * Wraps the fax driver's interrupt in plain functions: each loads a register record, puts a text
 * or block in the transfer buffer where the function needs one, and goes through CasCall, which
 * keeps the answer for LastCasResult. The buffer is shared and used from its start, so each text
 * or block overwrites the one before.
 */
#include "queue/cas_call.h"

#include <span>

#include "platform/pc/machine.h"

namespace queue {

namespace {

struct CasState {
  std::int16_t lastResult = 0;
};

// Names and blocks go at the start of the program's transfer buffer.
constexpr std::uint16_t kBufferOffset = 0;

std::uint16_t BufferSegment() { return pc::CurrentProgram().transferSegment; }

void PointAtBuffer(pc::RegisterRecord& regs) {
  regs.DS = BufferSegment();
  regs.DX = kBufferOffset;
}

void PutText(std::string_view text) {
  pc::Machine::Current().Memory().WriteZ(BufferSegment(), kBufferOffset, text);
}

template <typename Block>
void PutBlock(const Block& block) {
  // The record travels as its raw bytes, so its layout in memory must be exactly the one the
  // driver uses.
  pc::Machine::Current().Memory().Write(BufferSegment(), kBufferOffset,
                                        std::span<const std::uint8_t>(pc::BytesOf(block), sizeof block));
}

template <typename Block>
void TakeBlock(Block& block) {
  pc::Machine::Current().Memory().Read(BufferSegment(), kBufferOffset,
                                       std::span<std::uint8_t>(pc::BytesOf(block), sizeof block));
}

// A path the driver's buffer cannot hold is not cut (a cut path could name
// another file): the call is answered as the driver answers a bad path.
std::int16_t RefusePath() { return LastCasResult() = cas::kPathNotFound; }

// The caller's block goes in first, so bytes the driver does not fill (an
// answer without data) come back as the caller set them.
template <typename Block>
std::int16_t CallWithBlock(std::uint8_t function, Block& block, std::uint16_t* handle) {
  pc::RegisterRecord regs;
  PutBlock(block);
  PointAtBuffer(regs);
  const std::int16_t result = CasCall(function, regs);
  TakeBlock(block);
  // The block and the handle are copied back whatever the result says, so after an error they need
  // not hold an answer.
  if (handle) *handle = regs.BX;
  return result;
}

}  // namespace

std::int16_t& LastCasResult() { return pc::CurrentProgram().State<CasState>().lastResult; }

std::int16_t CasCall(std::uint8_t function, pc::RegisterRecord& regs) {
  regs.SetAH(cas::kCasFunctionGroup);
  regs.SetAL(function);
  pc::Intr(cas::kMultiplexInterrupt, regs);
  // AX is read as signed: 0x0005 is 5, while 0xFFFE is -2, which is how errors come out negative.
  return LastCasResult() = static_cast<std::int16_t>(regs.AX);
}

// The probe goes through CasCall too, so it replaces the last result; read LastCasResult before
// asking this. Only AL is compared, and anything but 0xFF counts as no driver.
bool CasInstalled() {
  pc::RegisterRecord regs;
  CasCall(cas::function::kInstalled, regs);
  return regs.AL() == 0xFF;
}

std::int16_t CasSubMitTask(std::string_view controlFilePath) {
  // A path of 78 characters still goes and one of 79 is refused, before the buffer is touched or
  // the interrupt raised.
  if (controlFilePath.size() > kMaxControlPath) return RefusePath();
  pc::RegisterRecord regs;
  PutText(controlFilePath);
  PointAtBuffer(regs);
  return CasCall(cas::function::kSubmitTask, regs);
}

// The search terms fit in CX, DH and DL, so the transfer buffer stays as it was. The handle is
// overwritten even when the result is an error.
std::int16_t CasFindFirst(std::uint16_t status, std::uint8_t direction, cas::QueueId queue, std::uint16_t& handle) {
  pc::RegisterRecord regs;
  regs.CX = status;
  regs.SetDH(direction);
  regs.SetDL(static_cast<std::uint8_t>(queue));
  const std::int16_t result = CasCall(cas::function::kFindFirst, regs);
  handle = regs.BX;
  return result;
}

std::int16_t CasGetDriverInfo(DriverInfoBlock& block) {
  return CallWithBlock(cas::function::kGetDriverInfo, block, nullptr);
}

std::int16_t CasGetEventStatus(EventStatus& status, std::uint16_t& handle) {
  return CallWithBlock(cas::function::kGetEventStatus, status, &handle);
}

std::int16_t CasMoveRfile(std::uint16_t eventHandle, std::uint16_t fileNumber, std::string_view newPath) {
  if (newPath.size() > kMaxMovePath) return RefusePath();
  pc::RegisterRecord regs;
  regs.BX = eventHandle;
  regs.CX = fileNumber;
  PutText(newPath);
  // DS and DX carry the path's address, which leaves BX and CX for the event and the file.
  PointAtBuffer(regs);
  return CasCall(cas::function::kMoveRfile, regs);
}

std::int16_t CasDeleteFile(std::uint16_t eventHandle, std::uint16_t fileNumber, cas::QueueId queue) {
  pc::RegisterRecord regs;
  regs.BX = eventHandle;
  regs.CX = fileNumber;
  regs.SetDL(static_cast<std::uint8_t>(queue));
  return CasCall(cas::function::kDeleteFile, regs);
}

std::int16_t CasSubMitSingleFile(const SingleFileBlock& block) {
  // CallWithBlock writes the buffer back into the block it was given, so a copy takes that and the
  // caller's block stays unchanged.
  SingleFileBlock copy = block;
  return CallWithBlock(cas::function::kSubmitSingleFile, copy, nullptr);
}

}  // namespace queue
