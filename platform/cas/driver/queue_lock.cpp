/*
 * Claims a queue folder for one process with flock on a file in it, or for several that only read.
 * Take opens the file, waits briefly for the lock and returns a QueueLock that holds it until
 * destroyed, or the reason it could not.
 */
#include "platform/cas/driver/queue_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstring>

namespace cas {

namespace {

// The holder writes its id just after it took the lock; a moment is
// allowed for that.
int ReadHolder(int fd) {
  // Up to 100 reads, 2 ms apart, give the holder about 200 ms; 0 means its id stays unknown.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char text[32] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    if (const int pid = got > 0 ? std::atoi(text) : 0; pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 0;
}

void WriteHolder(int fd) {
  const std::string text = std::to_string(getpid()) + "\n";
  // Emptied first, so no digits of a longer old id remain.
  if (ftruncate(fd, 0) == 0 && pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
    fdatasync(fd);
}

// A tool lets go within this; a driver that has the queue holds it longer.
constexpr int kToolWaits = 50;
// 50 waits of 20 ms: about a second in all.
constexpr auto kToolWait = std::chrono::milliseconds(20);

int OpenLockFile(const std::filesystem::path& file, LockMode mode) {
  // Closed on exec, since a program started with the descriptor would keep the lock alive.
  if (mode != LockMode::kLook) return open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return open(file.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

QueueLock::Attempt QueueLock::Take(const std::filesystem::path& folder, LockMode mode) {
  const std::filesystem::path file = folder / kQueueLockFile;
  const int fd = OpenLockFile(file, mode);
  Attempt attempt;
  if (fd < 0) {
    attempt.error = file.string() + ": " + std::strerror(errno);
    return attempt;
  }
  const int how = mode == LockMode::kLook ? LOCK_SH : LOCK_EX;
  int result = flock(fd, how | LOCK_NB);
  for (int wait = 0; result != 0 && errno == EWOULDBLOCK && wait < kToolWaits; ++wait) {
    std::this_thread::sleep_for(kToolWait);
    result = flock(fd, how | LOCK_NB);
  }
  if (result != 0) {
    // Saved at once, because the calls that follow may change errno.
    const int error = errno;
    attempt.taken = error == EWOULDBLOCK;
    if (attempt.taken) attempt.holder = ReadHolder(fd);
    attempt.error = attempt.taken ? "the queue " + folder.string() + " is in use by process " +
                                        std::to_string(attempt.holder)
                                  : file.string() + ": " + std::strerror(error);
    close(fd);
    return attempt;
  }
  if (mode == LockMode::kDriver) WriteHolder(fd);
  // The constructor is private, so make_unique could not reach it.
  attempt.lock.reset(new QueueLock(fd, folder));
  return attempt;
}

QueueLock::~QueueLock() { close(fd_); }

}  // namespace cas
