// --wait SECONDS is one wait for the connection and the answer together:
// a workstation that takes the connection and never answers is asked once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <thread>

#include "apps/rixo/commands.h"
#include "tests/support/temp_folder.h"

namespace rixo {
namespace {

// Listens at the workstation's socket, takes every connection and says nothing.
class SilentWorkstation {
 public:
  // Binds and listens before the thread starts, so a client may connect as soon as the constructor
  // returns. The address is zeroed and one byte is left out of the copy, which keeps the path
  // terminated.
  explicit SilentWorkstation(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 8);
    taker_ = std::thread([this] {
      for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0;) {
        ++taken_;
        // The connection is kept open because closing it would give the client an end of file
        // instead of silence.
        held_.push_back(c);
      }
    });
  }
  ~SilentWorkstation() {
    // The shutdown wakes the thread out of accept, which then fails and ends its loop. held_ is
    // read after the join, when the thread no longer adds to it, and the unlink lets the next
    // round bind the same path.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    taker_.join();
    for (int c : held_) close(c);
    unlink(path_.c_str());
  }
  int Taken() const { return taken_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::atomic<int> taken_{0};
  std::vector<int> held_;
  std::thread taker_;
};

TEST(CommandWait, QueueAndCancelAskOnceWithinTheirWait) {
  support::TempFolder run{"rixo-wait-run"}, c{"rixo-wait-c"};
  // Set before ControlSocketPath is asked, so that the silent workstation and the command arrive
  // at the same socket in the temporary folder.
  setenv("XDG_RUNTIME_DIR", run.Path().c_str(), 1);
  for (const std::vector<std::string>& words : {std::vector<std::string>{"queue"}, {"cancel", "7"}}) {
    SilentWorkstation silent(ControlSocketPath(c.Path()).path);
    std::vector<std::string> args = {"--drive", "C=" + c.Path().string(), "--wait", "1"};
    args.insert(args.end(), words.begin() + 1, words.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunCommand(*FindCommand(words[0]), args, out, err), kCommandNoAnswer) << words[0];
    EXPECT_EQ(err.str(), "rixo " + words[0] + ": the workstation did not answer within 1 s\n");
    // A command that tried again after its second had run out would be counted twice.
    EXPECT_EQ(silent.Taken(), 1) << words[0];
  }
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace rixo
