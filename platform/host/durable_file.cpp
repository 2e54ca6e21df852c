/*
 * Writes files so that they survive a crash. WriteTogether has WriteFlushed write each file under
 * its WrittenName and flush them in parallel, then renames the ones that are not fresh and flushes
 * the folder last; WriteWhole does the same for one file. That order matters: a rename before the
 * flush could leave the final name on bytes that never reached the disk.
 */
#include "platform/host/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

namespace host {

namespace {

// More would only queue at the disk.
constexpr std::size_t kMostFlushers = 16;

std::filesystem::path WrittenName(const WholeFile& file) {
  if (file.fresh) return file.path;
  std::filesystem::path temporary = file.path;
  temporary += ".NEW";
  return temporary;
}

bool WriteFlushed(std::span<const WholeFile> files) {
  std::vector<int> fds;
  bool ok = true;
  for (const WholeFile& f : files) {
    const int fd = ::open(WrittenName(f).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok = fd >= 0 && WriteAll(fd, f.bytes) && ok;
    if (fd >= 0) fds.push_back(fd);
  }
  if (!ok) {
    for (const int fd : fds) ::close(fd);
    return false;
  }
  return FlushAndClose(fds) == 0 && fds.size() == files.size();
}

}  // namespace

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // write sets no errno when it returns 0, so the caller would read a stale one.
      if (n == 0) errno = EIO;
      return false;
    }
    // A write may take only part: of 10 bytes with 4 taken, the next round starts at the fifth.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool Flush(int fd) { return ::fdatasync(fd) == 0; }

bool FlushFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = Flush(fd);
  return ::close(fd) == 0 && ok;
}

int FlushAndClose(std::span<const int> fds) {
  std::atomic<std::size_t> next{0};
  std::atomic<int> failed{0};
  auto flush = [&] {
    // The shared counter hands each index to one thread, so no descriptor is flushed or closed
    // twice.
    for (std::size_t i = next++; i < fds.size(); i = next++) {
      if (!Flush(fds[i])) failed = errno;
      if (::close(fds[i]) != 0 && failed == 0) failed = errno;
    }
  };
  {
    // Joined at the closing brace, so failed is final when it is returned. With 3 files, two
    // threads start and the caller is the third.
    std::vector<std::jthread> flushers;
    for (std::size_t t = 1; t < std::min(fds.size(), kMostFlushers); ++t) {
      try {
        flushers.emplace_back(flush);
      } catch (const std::system_error&) {
        break;  // the threads there are flush them
      }
    }
    flush();
  }
  return failed;
}

int CreateNew(const std::filesystem::path& file, int flags) {
  return ::open(file.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

// The rename is only lasting once the folder that holds the names is.
bool SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot flush a folder at all (EINVAL); theirs are as
  // lasting as they get.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

bool WriteTogether(std::span<const WholeFile> files) {
  std::error_code ec;
  if (!WriteFlushed(files)) {
    // Half a file would only take up the space that was missing.
    for (const WholeFile& f : files) std::filesystem::remove(WrittenName(f), ec);
    return false;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Already under its final name; the folder flush makes that name last.
    if (files[i].fresh) continue;
    std::filesystem::rename(WrittenName(files[i]), files[i].path, ec);
    if (ec) {
      // Files before i already bear their final names; only the temporaries from i on are left to
      // remove.
      for (std::size_t j = i; j < files.size(); ++j)
        if (!files[j].fresh) std::filesystem::remove(WrittenName(files[j]), ec);
      return false;
    }
  }
  return files.empty() || SyncFolder(files.front().path.parent_path());
}

bool WriteWhole(const std::filesystem::path& file, const void* bytes, std::size_t size) {
  const WholeFile one{file, {static_cast<const std::uint8_t*>(bytes), size}};
  return WriteTogether({&one, 1});
}

}  // namespace host
