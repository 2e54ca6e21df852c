#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/dos/handles.h"
#include "platform/dos/paths.h"

namespace dos {

namespace {

std::time_t HostTimeOf(const pc::DateTime& when) {
  std::tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_sec = when.second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

OpenFile::~OpenFile() {
  if (written_ && !stampSet_) {
    const std::time_t t = HostTimeOf(clock_->Now());
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ::futimens(fd_, times);
    const std::uint8_t attributes = HostAttributes(host_);
    if (!(attributes & kArchive)) SetHostAttributes(host_, attributes | kArchive);
  }
  ::close(fd_);
}

}  // namespace dos
