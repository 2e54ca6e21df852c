#pragma once
// A renderer program run as a child of this process, bounded: it dies with
// the thread that started it (even one killed outright), gets no descriptor
// but its own three and its output, no environment, and no more memory than
// allowed. Its pages come on one pipe, what it says on another.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace convert {

class RendererProcess {
 public:
  // args[0] is the program's path. The output pipe is the child's
  // descriptor 3; its standard output and error go to the messages pipe.
  static std::optional<RendererProcess> Start(const std::vector<std::string>& args, std::size_t memoryBytes,
                                              std::string& error);
  RendererProcess(RendererProcess&& other) noexcept;
  RendererProcess& operator=(RendererProcess&&) = delete;
  ~RendererProcess();  // killed, when it still runs, and reaped

  int Output() const { return output_; }
  int Messages() const { return messages_; }
  void Kill();
  // Waits for its end: true when it ended of itself with status 0.
  bool Succeeded();

 private:
  RendererProcess(pid_t pid, int output, int messages) : pid_(pid), output_(output), messages_(messages) {}
  pid_t pid_ = -1;
  int output_ = -1, messages_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace convert
