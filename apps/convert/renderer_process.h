#pragma once
// A renderer program run as a child of this process, bounded: it dies with
// the thread that started it (even one killed outright), gets no descriptor
// but its own three, its output and the files it is given, no environment
// but its scratch folder, and no more memory than allowed. Its pages come on
// one pipe, what it says on another.
//
// A keeper process stands between: it waits for the renderer, ends it when
// this process ends or Kill() asks, and then removes the renderer's scratch
// folder, so that what a killed renderer wrote there does not stay behind.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace convert {

struct RendererFiles {
  std::vector<int> descriptors;   // the renderer's descriptors 4, 5, ... in this order
  std::filesystem::path scratch;  // its TMPDIR, emptied and removed when it ends; none when empty
};

class RendererProcess {
 public:
  // args[0] is the program's path. The output pipe is the child's
  // descriptor 3; its standard output and error go to the messages pipe.
  static std::optional<RendererProcess> Start(const std::vector<std::string>& args, std::size_t memoryBytes,
                                              std::string& error, const RendererFiles& files = {});
  RendererProcess(RendererProcess&& other) noexcept;
  RendererProcess& operator=(RendererProcess&&) = delete;
  ~RendererProcess();  // killed, when it still runs, and reaped

  int Output() const { return output_; }
  int Messages() const { return messages_; }
  void Kill();
  // Waits for its end (and its scratch folder's): true when it ended of
  // itself with status 0.
  bool Succeeded();

 private:
  RendererProcess(pid_t keeper, int output, int messages) : keeper_(keeper), output_(output), messages_(messages) {}
  pid_t keeper_ = -1;
  int output_ = -1, messages_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace convert
