#pragma once
// A pipe to a program the host starts: both ends close-on-exec, so no
// other program started meanwhile holds them, and closed with the pipe.
#include <utility>

namespace host {

class HostPipe {
 public:
  HostPipe() = default;
  ~HostPipe() { CloseBoth(); }
  HostPipe(const HostPipe&) = delete;
  HostPipe& operator=(const HostPipe&) = delete;

  bool Open();
  int Read() const { return read_; }
  int Write() const { return write_; }
  void CloseRead() { Close(read_); }
  void CloseWrite() { Close(write_); }
  void CloseBoth() {
    CloseRead();
    CloseWrite();
  }
  // The read end, now the caller's to close.
  int TakeRead() { return std::exchange(read_, -1); }

 private:
  static void Close(int& fd);
  int read_ = -1, write_ = -1;
};

}  // namespace host
