/*
 * Opens and closes the pipe; a closed end becomes -1, so closing it again does nothing.
 */
#include "platform/host/host_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

bool HostPipe::Open() {
  CloseBoth();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  read_ = fds[0];
  write_ = fds[1];
  return true;
}

void HostPipe::Close(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace host
