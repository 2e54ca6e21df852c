/*
 * Gives record-based file access on top of DOS handles, with errors kept in the program's pending
 * I/O result instead of being returned. While an error is pending, the file operations do nothing,
 * so a caller can run several and check once. Data moves through the transfer buffer in pieces,
 * and ReadBlock and WriteBlock join those pieces for both the strict and the counted transfers.
 * Sizes and positions are bytes towards DOS and records towards the caller, with recordSize_ as
 * the factor. An open file remembers the program that opened it, because its handle has meaning
 * only there.
 */
#include "platform/rtl/file.h"

#include <algorithm>
#include <span>

#include "platform/rtl/dos_call.h"
#include "platform/rtl/io_result.h"
#include "platform/rtl/runtime_state.h"

namespace rtl {

namespace {

// One seek; the new position in bytes, or -1 with the I/O result set.
std::int64_t SeekBytes(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) {
  pc::RegisterRecord regs;
  regs.AX = static_cast<std::uint16_t>(0x4200 | origin);
  regs.BX = handle;
  // The signed offset travels as two halves in CX:DX, so -1 goes out as FFFF:FFFF.
  regs.CX = static_cast<std::uint16_t>(static_cast<std::uint32_t>(offset) >> 16);
  regs.DX = static_cast<std::uint16_t>(offset & 0xFFFF);
  regs = DosCall(regs);
  if (regs.Carry()) {
    SetIoError(regs.AX);
    return -1;
  }
  // Built in 64 bits so that a position of 2 GiB or more stays positive and is not taken for the
  // -1 of a failure.
  return (std::int64_t{regs.DX} << 16) | regs.AX;
}

// One read or write of at most kDataSize bytes through the transfer
// buffer; the count moved, or -1 with the I/O result set.
std::int64_t MovePiece(std::uint8_t function, std::uint16_t handle, std::uint16_t size) {
  pc::RegisterRecord regs;
  regs.AX = static_cast<std::uint16_t>(function << 8);
  regs.BX = handle;
  regs.CX = size;
  regs.DS = TransferSegment();
  regs.DX = kDataOffset;
  regs = DosCall(regs);
  if (regs.Carry()) {
    SetIoError(regs.AX);
    return -1;
  }
  return regs.AX;
}

// kDataSize is 0xEC00, or 60416, so 100000 bytes move as 60416 and then 39584.
std::uint16_t PieceOf(std::size_t left) { return static_cast<std::uint16_t>(std::min<std::size_t>(left, kDataSize)); }

// Whole blocks in pieces the transfer buffer holds; the count moved, or -1.
std::int64_t ReadBlock(std::uint16_t handle, std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::uint16_t piece = PieceOf(size - done);
    const std::int64_t got = MovePiece(0x3F, handle, piece);
    if (got < 0) return -1;
    // Each piece must be fetched before the next call, which overwrites the same buffer.
    GetData({bytes + done, static_cast<std::size_t>(got)});
    done += static_cast<std::size_t>(got);
    // A short count means the end of the file; the bytes so far are returned as a success and the
    // caller judges them.
    if (got < piece) break;
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t WriteBlock(std::uint16_t handle, const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::uint16_t piece = PieceOf(size - done);
    PutData({bytes + done, piece});
    const std::int64_t put = MovePiece(0x40, handle, piece);
    if (put < 0) return -1;
    done += static_cast<std::size_t>(put);
    // DOS reports a full disk as a short count without carry, so the loop must stop here instead
    // of trying the rest again.
    if (put < piece) break;
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace

std::uint8_t FileMode() { return Runtime().fileMode; }
void SetFileMode(std::uint8_t mode) { Runtime().fileMode = mode; }

File::~File() {
  // A file can outlive its program or even the machine, so both are checked before DOS is called.
  if (!open_ || !owner_ || !pc::Machine::HasCurrent()) return;
  const auto& programs = pc::Machine::Current().Programs();
  const bool alive = std::any_of(programs.begin(), programs.end(), [&](const auto& p) { return p.get() == owner_; });
  if (!alive) return;  // its handles closed with it
  // The close has to run as the owner, since the same handle number may be another file in the
  // program now current. Its result is dropped, as a destructor has no caller to report to.
  pc::ProgramScope scope(*owner_);
  pc::RegisterRecord regs;
  regs.AX = 0x3E00;
  regs.BX = handle_;
  DosCall(regs);
}

bool File::Ready() { return !IoErrorPending(); }

void File::Assign(std::string_view name) { name_ = std::string(name); }

void File::Open(std::uint16_t function, std::uint8_t mode) {
  if (!Ready()) return;
  // Opening again closes the old handle first, which would otherwise be lost when handle_ is
  // overwritten.
  if (open_) Close();
  PutName(name_);
  pc::RegisterRecord regs;
  // For 3Dh the low byte is the access mode. For 3Ch the attributes are taken from CX, which stays
  // 0 for a normal file.
  regs.AX = static_cast<std::uint16_t>((function << 8) | mode);
  regs.DS = TransferSegment();
  regs.DX = kNameOffset;
  regs = DosCall(regs);
  if (regs.Carry()) {
    SetIoError(regs.AX);
    return;
  }
  handle_ = regs.AX;
  open_ = true;
  owner_ = &pc::CurrentProgram();
}

void File::Reset() { Open(0x3D, FileMode()); }

void File::Reset(std::size_t recordSize) {
  // Later calls divide by recordSize_, so 0 is turned into 1, meaning plain bytes. The overload
  // without a size keeps the one set before.
  recordSize_ = recordSize ? recordSize : 1;
  Reset();
}

// Function 3Ch creates the file, or cuts an existing one to zero length.
void File::Rewrite() { Open(0x3C, 0); }

void File::Rewrite(std::size_t recordSize) {
  recordSize_ = recordSize ? recordSize : 1;
  Rewrite();
}

void File::Close() {
  if (!Ready()) return;
  if (!open_) {
    SetIoError(kFileNotOpen);
    return;
  }
  pc::RegisterRecord regs;
  regs.AX = 0x3E00;
  regs.BX = handle_;
  regs = DosCall(regs);
  // Marked closed even when DOS reports an error, so the destructor does not close the handle a
  // second time.
  open_ = false;
  owner_ = nullptr;
  if (regs.Carry()) SetIoError(regs.AX);
}

bool File::Usable() {
  // Checked first, so an earlier pending error is not replaced by kFileNotOpen.
  if (!Ready()) return false;
  if (!open_) SetIoError(kFileNotOpen);
  return open_;
}

void File::ReadBytes(void* bytes, std::size_t size) {
  if (!Usable()) return;
  const std::int64_t got = ReadBlock(handle_, static_cast<std::uint8_t*>(bytes), size);
  // Strict transfer: fewer bytes than asked is an error, though those that came are already in the
  // caller's memory. A got of -1 has set its own error.
  if (got >= 0 && static_cast<std::size_t>(got) < size) SetIoError(kDiskReadError);
}

void File::WriteBytes(const void* bytes, std::size_t size) {
  if (!Usable() || size == 0) return;
  const std::int64_t put = WriteBlock(handle_, static_cast<const std::uint8_t*>(bytes), size);
  if (put >= 0 && static_cast<std::size_t>(put) < size) SetIoError(kDiskWriteError);
}

void File::Read(void* records, std::size_t count) { ReadBytes(records, count * recordSize_); }

void File::Write(const void* records, std::size_t count) { WriteBytes(records, count * recordSize_); }

void File::BlockRead(void* records, std::size_t count, std::size_t& done) {
  done = 0;
  if (!Usable()) return;
  const std::int64_t got = ReadBlock(handle_, static_cast<std::uint8_t*>(records), count * recordSize_);
  // Only whole records count and a short read is no error: with records of 128 bytes, 300 bytes
  // read give 2, although the last 44 were stored too.
  if (got > 0) done = static_cast<std::size_t>(got) / recordSize_;
}

void File::BlockWrite(const void* records, std::size_t count, std::size_t& done) {
  done = 0;
  if (!Usable() || count == 0) return;
  const std::int64_t put = WriteBlock(handle_, static_cast<const std::uint8_t*>(records), count * recordSize_);
  if (put > 0) done = static_cast<std::size_t>(put) / recordSize_;
}

std::int32_t File::FileSize() {
  if (!Usable()) return 0;
  // DOS has no call for the length, so it is found by seeking to the end. The position is saved
  // first and put back after, or the next read would start at the end.
  const std::int64_t here = SeekBytes(handle_, 1, 0);
  if (here < 0) return 0;
  const std::int64_t end = SeekBytes(handle_, 2, 0);
  SeekBytes(handle_, 0, static_cast<std::int32_t>(here));
  return end < 0 ? 0 : static_cast<std::int32_t>(end / static_cast<std::int64_t>(recordSize_));
}

std::int32_t File::FilePos() {
  if (!Usable()) return 0;
  const std::int64_t here = SeekBytes(handle_, 1, 0);
  return here < 0 ? 0 : static_cast<std::int32_t>(here / static_cast<std::int64_t>(recordSize_));
}

bool File::Eof() {
  if (!Usable()) return true;
  const std::int64_t here = SeekBytes(handle_, 1, 0);
  const std::int64_t end = SeekBytes(handle_, 2, 0);
  // Failure counts as the end, so a loop that reads until Eof stops when the file is closed or an
  // error is pending.
  if (here < 0 || end < 0) return true;
  SeekBytes(handle_, 0, static_cast<std::int32_t>(here));
  return here >= end;
}

void File::Seek(std::int32_t record) {
  if (!Usable()) return;
  // Record numbers start at 0: record 10 of 128 bytes is at byte 1280.
  SeekBytes(handle_, 0, static_cast<std::int32_t>(record * static_cast<std::int64_t>(recordSize_)));
}

void File::Truncate() {
  if (!Usable()) return;
  pc::RegisterRecord regs;
  regs.AX = 0x4000;
  regs.BX = handle_;
  // A write of zero bytes makes DOS set the file's length to the current position. WriteBlock does
  // not send one, as its loop does not run for size 0.
  regs.CX = 0;
  regs.DS = TransferSegment();
  regs.DX = kDataOffset;
  regs = DosCall(regs);
  if (regs.Carry()) SetIoError(regs.AX);
}

void File::Erase() {
  if (!Ready()) return;
  // Works on the assigned name and not on the handle, so the file need not have been opened.
  PutName(name_);
  pc::RegisterRecord regs;
  regs.AX = 0x4100;
  regs.DS = TransferSegment();
  regs.DX = kNameOffset;
  regs = DosCall(regs);
  if (regs.Carry()) SetIoError(regs.AX);
}

void File::Rename(std::string_view newName) {
  if (!Ready()) return;
  PutName(name_);
  PutName(newName, kSecondNameOffset);
  pc::RegisterRecord regs;
  regs.AX = 0x5600;
  // The old name is read from DS:DX and the new one from ES:DI, so both must be in the buffer
  // together, each in its own area.
  regs.DS = regs.ES = TransferSegment();
  regs.DX = kNameOffset;
  regs.DI = kSecondNameOffset;
  regs = DosCall(regs);
  if (regs.Carry()) {
    SetIoError(regs.AX);
    return;
  }
  // Changed only after DOS has agreed, so after a failure the object still names the existing
  // file.
  name_ = std::string(newName);
}

}  // namespace rtl
