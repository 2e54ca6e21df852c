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

class QueueLock {
 public:
  struct Attempt {
    std::unique_ptr<QueueLock> lock;  // empty when another process holds it or it could not be made
    bool taken = false;               // another process holds it
    int holder = 0;                   // its process id, when known
    std::string error;                // one line, when lock is empty
  };
  // Takes the lock on folder without waiting. The file is only written
  // once the lock is held, so a refused attempt changes nothing.
  static Attempt Take(const std::filesystem::path& folder);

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
