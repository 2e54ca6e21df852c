// What a Class 1 fax modem says, as the driver's session hears it after
// CONNECT: result lines, DLE-framed frames and page data, in the pieces the
// parts make, each followed by one step of the session (which answers on
// the line). The modem is a pseudo-terminal whose other end the target
// reads and drops; the session receives, into the scratch folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/cas/lines/modem/class1_session.h"
#include "platform/cas/lines/modem/serial_port.h"

namespace {

// The modem's end of the line, its bytes read and dropped.
class ModemEnd {
 public:
  ModemEnd() {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) __builtin_trap();
  }
  ~ModemEnd() { close(fd_); }
  std::string Device() const { return ptsname(fd_); }
  void Drain() const {
    char buffer[4096];
    while (read(fd_, buffer, sizeof buffer) > 0) {
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(data, size, 1);
  const ModemEnd modem;
  cas::SerialPort port;
  std::string why;
  if (port.Open(modem.Device(), 115200, why) != cas::kOk) __builtin_trap();
  cas::T30End end;
  end.ident = "FUZZ";
  end.receiveFile = fuzz::FreshFolder() / "RECEIVED.TIF";
  cas::Class1Session session(port, false, end);
  if (!session.Ready()) return 0;
  for (std::size_t i = 0; i < parts.size() && i < 16 && !session.Done(); ++i) {
    session.Feed(parts[i]);
    session.Run(0);
    modem.Drain();
  }
  session.HangUp();
  modem.Drain();
  return 0;
}
