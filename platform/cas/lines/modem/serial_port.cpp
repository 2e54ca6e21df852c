/*
 * Wraps one file descriptor for a modem's serial port, with fd_ below 0 meaning closed. Open sets
 * fd_ only after the locks and raw mode are dealt with, so a failed Open leaves the port closed.
 * Write and Read then work on the non-blocking descriptor, with poll doing the waiting. The
 * destructor closes the port, so the locks go with the object.
 */
#include "platform/cas/lines/modem/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cas {

namespace {

speed_t Baud(int speed) {
  switch (speed) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    // A speed not listed runs at 115200 instead of failing.
    default: return B115200;
  }
}

}  // namespace

SerialPort::~SerialPort() { Close(); }

void SerialPort::Close() {
  if (fd_ < 0) return;
  // The terminal stays exclusive while anyone else holds it open (the modem
  // pair holds its own): another open, ours too, would then be refused.
  ioctl(fd_, TIOCNXCL);
  close(fd_);
  fd_ = -1;
}

Code SerialPort::Open(const std::string& device, int speed, std::string& why) {
  Close();
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, as building the text may change errno.
    const int error = errno;
    why = device + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM) return kAccessDenied;
    if (error == EBUSY) return kBoardBusy;
    return kHardwareCommands;
  }
  // One program at a time on a modem: another holding it makes it busy.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    why = device + ": in use by another program";
    return kBoardBusy;
  }
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    close(fd);
    why = device + ": not a serial port";
    return kHardwareCommands;
  }
  cfmakeraw(&tio);
  // CLOCAL ignores the carrier signal, so the port works with no call up; CRTSCTS lets either side
  // pause the other.
  tio.c_cflag |= CLOCAL | CREAD | CRTSCTS;
  cfsetispeed(&tio, Baud(speed));
  cfsetospeed(&tio, Baud(speed));
  tcsetattr(fd, TCSANOW, &tio);
  // Drops bytes left from an earlier user, which could pass for answers to our first command.
  tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  return kOk;
}

// timeoutMs bounds each wait for room, not the whole write. On false, part of the bytes may
// already have gone out.
bool SerialPort::Write(std::span<const std::uint8_t> bytes, int timeoutMs) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, timeoutMs) <= 0 || (p.revents & (POLLERR | POLLHUP))) return false;
  }
  return fd_ >= 0;
}

bool SerialPort::Write(const std::string& text) {
  return Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string SerialPort::Read(int timeoutMs, bool& gone) {
  gone = fd_ < 0;
  if (gone) return {};
  pollfd p{fd_, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  if (ready <= 0) return {};
  char buf[1024];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
  // Poll said ready, so zero bytes or a real error means the port has ended; EAGAIN and EINTR only
  // mean nothing this time.
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) gone = true;
  return {};
}

}  // namespace cas
