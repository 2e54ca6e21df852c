#pragma once
// A process's open handles. Kept in the process's state, so every file it
// left open is closed when the process ends.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/pc/clock.h"

namespace dos {

// One open host file. A file that was written gets the DOS clock's time as
// its stamp when its last handle closes, unless the program set one.
class OpenFile {
 public:
  OpenFile(int fd, std::filesystem::path host, std::uint8_t access, const pc::Clock& clock)
      : fd_(fd), host_(std::move(host)), access_(access), clock_(&clock) {}
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The descriptor, positioned where the program reads or writes next.
  int Fd() {
    Settle();
    return fd_;
  }
  // As read(2). A file opened for reading only is read ahead in large
  // pieces, so that a program reading it in small blocks does not cost a
  // host call for each.
  long Read(std::uint8_t* out, std::size_t count);
  const std::filesystem::path& Host() const { return host_; }
  bool CanRead() const { return access_ != 1; }
  bool CanWrite() const { return access_ != 0; }
  void MarkWritten() { written_ = true; }
  void MarkStampSet() { stampSet_ = true; }

 private:
  void Settle();

  int fd_;
  std::vector<std::uint8_t> ahead_;  // read from the host, not yet by the program
  std::size_t aheadAt_ = 0;
  std::filesystem::path host_;
  std::uint8_t access_;  // 0 read, 1 write, 2 both
  const pc::Clock* clock_;
  bool written_ = false;
  bool stampSet_ = false;
};

struct HandleSlot {
  bool console = false;
  std::shared_ptr<OpenFile> file;
  bool Open() const { return console || file; }
};

struct ProcessFiles {
  ProcessFiles() {
    for (std::uint16_t h = 0; h < kFirstFileHandle; ++h) slots[h].console = true;
  }
  std::array<HandleSlot, kMaxHandles> slots;
  std::string consoleLine;  // typed but not yet read

  HandleSlot* Find(std::uint16_t handle) {
    return handle < slots.size() && slots[handle].Open() ? &slots[handle] : nullptr;
  }
  // The lowest free handle, or kMaxHandles when all are taken.
  std::uint16_t FreeHandle() const {
    for (std::uint16_t h = 0; h < slots.size(); ++h) {
      if (!slots[h].Open()) return h;
    }
    return kMaxHandles;
  }
};

}  // namespace dos
