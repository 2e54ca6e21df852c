#include "platform/cas/dos_names.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <system_error>

#include "platform/dos/names.h"
#include "platform/dos/paths.h"

namespace cas {

namespace {

Code CodeOf(dos::ErrorCode error) {
  switch (error) {
    case dos::kNoError: return kOk;
    case dos::kFileNotFound: return kFileNotFound;
    case dos::kAccessDenied: return kAccessDenied;
    default: return kPathNotFound;  // a missing folder, a bad or unmapped drive
  }
}

}  // namespace

HostName FindHostName(const dos::DriveMap& drives, const pc::ProgramContext* process, std::string_view dosPath) {
  HostName name;
  if (dosPath.empty()) {
    name.code = kPathNotFound;
    return name;
  }
  const dos::HostEntry entry = dos::ResolvePath(drives, process, dosPath);
  name.code = CodeOf(entry.error);
  name.host = entry.host;
  name.dos = entry.dos.Text();
  name.isDirectory = entry.isDirectory;
  name.creatable = entry.Creatable();
  if (entry.Creatable() && dos::HasWildcards(entry.dos.parts.empty() ? "" : entry.dos.parts.back())) {
    name.code = kPathNotFound;
    name.creatable = false;
  }
  return name;
}

HostName MakeDirectory(const dos::DriveMap& drives, std::string_view dosPath) {
  const dos::ParsedPath parsed = dos::ParseDosPath(nullptr, dosPath);
  HostName name;
  if (parsed.error != dos::kNoError) {
    name.code = CodeOf(parsed.error);
    return name;
  }
  const dos::HostEntry entry = dos::MakeDirectories(drives, parsed.path);
  name.code = entry.Exists() && entry.isDirectory ? kOk : (entry.Exists() ? kAccessDenied : CodeOf(entry.error));
  name.host = entry.host;
  name.dos = entry.dos.Text();
  name.isDirectory = entry.isDirectory;
  return name;
}

namespace {

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The rename is only lasting once the folder that holds the names is.
bool SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot flush a folder at all (EINVAL); theirs are as
  // lasting as they get.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

namespace {

// The bytes and what it takes to read them back; the file's times need no flush.
bool WriteFlushed(const std::filesystem::path& file, const void* bytes, std::size_t size) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const std::uint8_t*>(bytes), size) && ::fdatasync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool WriteFresh(const std::filesystem::path& file, const void* bytes, std::size_t size) {
  if (WriteFlushed(file, bytes, size)) return true;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return false;
}

bool ReplaceWhole(const std::filesystem::path& file, const void* bytes, std::size_t size) {
  std::filesystem::path temporary = file;
  temporary += ".NEW";
  const bool ok = WriteFlushed(temporary, bytes, size);
  std::error_code ec;
  if (ok) std::filesystem::rename(temporary, file, ec);
  if (!ok || ec) {
    // Half a file under the temporary name would only take up the space
    // that was missing.
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

bool WriteWhole(const std::filesystem::path& file, const void* bytes, std::size_t size) {
  return ReplaceWhole(file, bytes, size) && SyncFolder(file.parent_path());
}

}  // namespace cas
