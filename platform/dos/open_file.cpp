/*
 * Reads, repositions and closes an open host file. Small reads of a read-only file are served from
 * a buffer, so the host's position runs ahead of the program's until Settle moves it back; code
 * that needs the descriptor gets it through Fd, which settles first.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/dos/handles.h"
#include "platform/dos/paths.h"

namespace dos {

long OpenFile::Read(std::uint8_t* out, std::size_t count) {
  constexpr std::size_t kAhead = 32 * 1024;
  if (access_ != 0 || count >= kAhead) return ::read(Fd(), out, count);
  if (aheadAt_ == ahead_.size()) {
    ahead_.resize(kAhead);
    const ssize_t got = ::read(fd_, ahead_.data(), kAhead);
    ahead_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    aheadAt_ = 0;
    // End of file or an error is passed on with the buffer empty, so the next call asks the host
    // again.
    if (got <= 0) return got;
  }
  const std::size_t n = std::min(count, ahead_.size() - aheadAt_);
  std::memcpy(out, ahead_.data() + aheadAt_, n);
  aheadAt_ += n;
  return static_cast<long>(n);
}

// What was read ahead and not taken goes back, so the host's position is
// the program's again.
void OpenFile::Settle() {
  // If 100 of 32768 bytes were taken, this seeks back by 32668.
  if (aheadAt_ < ahead_.size()) ::lseek(fd_, -static_cast<off_t>(ahead_.size() - aheadAt_), SEEK_CUR);
  ahead_.clear();
  aheadAt_ = 0;
}

OpenFile::~OpenFile() {
  if (written_ && !stampSet_) {
    const std::time_t t = HostTimeOf(clock_->Now());
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ::futimens(fd_, times);
    const std::uint8_t attributes = HostAttributes(host_);
    if (!(attributes & kArchive)) SetHostAttributes(host_, attributes | kArchive);
  }
  ::close(fd_);
}

}  // namespace dos
