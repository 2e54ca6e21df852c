#include "platform/cas/driver/dos_names.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <system_error>
#include <thread>
#include <vector>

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

bool WriteWhole(const std::filesystem::path& file, const void* bytes, std::size_t size) {
  const WholeFile one{file, {static_cast<const std::uint8_t*>(bytes), size}};
  return WriteTogether({&one, 1});
}

namespace {

std::filesystem::path WrittenName(const WholeFile& file) {
  if (file.fresh) return file.path;
  std::filesystem::path temporary = file.path;
  temporary += ".NEW";
  return temporary;
}

// The bytes of each file and what it takes to read them back (not their
// times), the flushes side by side: a change waits for the slowest, not
// for all of them one after the other.
bool WriteFlushed(std::span<const WholeFile> files) {
  std::vector<int> fds;
  bool ok = true;
  for (const WholeFile& f : files) {
    const int fd = ::open(WrittenName(f).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok = fd >= 0 && WriteAll(fd, f.bytes.data(), f.bytes.size()) && ok;
    if (fd >= 0) fds.push_back(fd);
  }
  std::vector<char> flushed(fds.size(), 0);
  {
    std::vector<std::jthread> others;
    for (std::size_t i = 1; ok && i < fds.size(); ++i)
      others.emplace_back([&flushed, &fds, i] { flushed[i] = ::fdatasync(fds[i]) == 0; });
    if (ok && !fds.empty()) flushed[0] = ::fdatasync(fds[0]) == 0;
  }
  for (std::size_t i = 0; i < fds.size(); ++i) ok = ::close(fds[i]) == 0 && flushed[i] && ok;
  return ok && fds.size() == files.size();
}

}  // namespace

bool WriteTogether(std::span<const WholeFile> files) {
  std::error_code ec;
  if (!WriteFlushed(files)) {
    // Half a file would only take up the space that was missing.
    for (const WholeFile& f : files) std::filesystem::remove(WrittenName(f), ec);
    return false;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].fresh) continue;
    std::filesystem::rename(WrittenName(files[i]), files[i].path, ec);
    if (ec) {
      for (std::size_t j = i; j < files.size(); ++j)
        if (!files[j].fresh) std::filesystem::remove(WrittenName(files[j]), ec);
      return false;
    }
  }
  return files.empty() || SyncFolder(files.front().path.parent_path());
}

}  // namespace cas
