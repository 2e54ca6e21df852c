#pragma once
// A fax modem's serial port: opened exclusively, raw, at a speed; bytes in
// and out with timeouts, so that a modem that stops answering never hangs
// the line.
#include <cstdint>
#include <span>
#include <string>

#include "platform/cas/records/codes.h"

namespace cas {

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // kOk, or the CAS code of why not, with a text for the user in why.
  Code Open(const std::string& device, int speed, std::string& why);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // False when the port went away (the modem unplugged, the modem pair ended).
  bool Write(std::span<const std::uint8_t> bytes, int timeoutMs = 5000);
  bool Write(const std::string& text);
  // Bytes that came within timeoutMs (none: empty); false in gone when the
  // port went away.
  std::string Read(int timeoutMs, bool& gone);

 private:
  int fd_ = -1;
};

}  // namespace cas
