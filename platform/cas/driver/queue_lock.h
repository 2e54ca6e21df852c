#pragma once
// One driver per queue directory: an exclusive lock (flock) on a file in
// the queue folder, held for the driver's whole run, with the holder's
// process id in it. The file's name is no DOS name, so the programs never
// see it; the kernel lets the lock go when the holder dies, however it dies.
#include <filesystem>
#include <memory>
#include <string>

namespace cas {

inline constexpr const char* kQueueLockFile = "rixo.lock";

// Who takes the lock: the driver for its whole run (its process id goes
// into the file); a tool that changes an event while no driver runs; or one
// that only reads, beside other readers. The tools write nothing to the
// file, so that it goes on naming the driver that had the queue last.
enum class LockMode { kDriver, kChange, kLook };

class QueueLock {
 public:
  struct Attempt {
    std::unique_ptr<QueueLock> lock;  // empty when another process holds it or it could not be made
    bool taken = false;               // another process holds it
    int holder = 0;                   // its process id, when known
    std::string error;                // one line, when lock is empty
  };
  // Takes the lock on folder, waiting a moment for a tool's (which holds it
  // for milliseconds) but not for a driver's. The file is only written once
  // the driver holds the lock, so a refused attempt changes nothing; a
  // reader makes no file that is not there.
  static Attempt Take(const std::filesystem::path& folder, LockMode mode = LockMode::kDriver);

  ~QueueLock();
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  QueueLock(int fd, std::filesystem::path folder) : fd_(fd), folder_(std::move(folder)) {}
  int fd_;
  std::filesystem::path folder_;
};

}  // namespace cas
