/*
 * Gives host files the attributes, sizes, time stamps and searches that DOS programs expect.
 * FindEntries resolves a pattern to a folder, gathers entries through FindInFolder or
 * ListDirectory, and keeps those AttributesMatch accepts. Hidden, system and archive bits live in
 * an extended attribute on the host file, while read-only is the owner's write permission, so both
 * survive the process. Stamps convert through local time in both directions.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/dos/host_folder.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAttributeName = "user.dos.attrib";
constexpr std::uint8_t kStoredBits = kHidden | kSystem | kArchive;

// Without a stored byte a file counts as archive and a directory as plain. A stored byte replaces
// just those three bits: a write-protected file with 0x02 stored gives (0x20 & ~0x26) | 0x02 =
// 0x02, then 0x03 with read-only.
std::uint8_t AttributesOf(const fs::path& host, const struct stat& st) {
  const bool directory = S_ISDIR(st.st_mode);
  std::uint8_t attributes = directory ? kDirectory : kArchive;
  std::uint8_t stored = 0;
  if (::getxattr(host.c_str(), kAttributeName, &stored, 1) == 1) {
    attributes = static_cast<std::uint8_t>((attributes & ~kStoredBits) | (stored & kStoredBits));
    if (directory) attributes |= kDirectory;
  }
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kReadOnly;
  return attributes;
}

// Attributes, size and time from one stat.
DirEntry MakeEntry(std::string name, const fs::path& host) {
  DirEntry entry;
  entry.name = std::move(name);
  entry.host = host;
  struct stat st {};
  // An entry that cannot be read, such as a dangling link, is still returned with its name and
  // host path.
  if (::stat(host.c_str(), &st) != 0) return entry;
  entry.attributes = AttributesOf(host, st);
  if (!(entry.attributes & kDirectory))
    entry.size = static_cast<std::uint32_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size), 0xFFFFFFFFu));
  const PackedStamp stamp = PackHostTime(st.st_mtime);
  entry.time = stamp.time;
  entry.date = stamp.date;
  return entry;
}

// The colon counts too, so a bare "C:" is taken as naming no entry.
bool EndsWithSeparator(std::string_view text) {
  return !text.empty() && (text.back() == '\\' || text.back() == '/' || text.back() == ':');
}

}  // namespace

std::vector<DirEntry> ListDirectory(const fs::path& root, const fs::path& folder, std::string_view pattern) {
  std::vector<DirEntry> out;
  std::error_code ec;
  // The drive's root has no dot entries, which also keeps ".." from leading above the mapped
  // folder. If the comparison fails, the result is false and they are listed.
  if (!fs::equivalent(root, folder, ec)) {
    for (const char* dots : {".", ".."})
      if (pattern.empty() || MatchesPattern(dots, pattern))
        out.push_back(MakeEntry(dots, dots[1] ? folder.parent_path() : folder));
  }
  const auto entries = pattern.empty() ? VisibleEntries(root, folder) : VisibleEntries(root, folder, pattern);
  for (const VisibleEntry& entry : entries) out.push_back(MakeEntry(entry.name, entry.host));
  return out;
}

// Hidden, system, directory and label entries appear only when the search asks for them; read-only
// and archive bits do not matter. An entry of 0x22 leaves 0x02 against search 0x10 and is refused,
// but leaves 0 against search 0x02. A search for exactly the label bit returns labels alone.
bool AttributesMatch(std::uint8_t entry, std::uint8_t search) {
  if (search == kVolumeLabel) return (entry & kVolumeLabel) != 0;
  return (entry & (kHidden | kSystem | kDirectory | kVolumeLabel) & ~search) == 0;
}

ErrorCode FindEntries(const DriveMap& drives, const pc::ProgramContext* process, std::string_view pattern,
                      std::uint8_t attributes, std::vector<DirEntry>& found) {
  found.clear();
  ParsedPath parsed = ParseDosPath(process, pattern);
  if (parsed.error != kNoError) return parsed.error;
  if (!drives.LookupDrive(parsed.path.drive)) return kInvalidDrive;
  // Must precede taking the last part as the name, since these patterns have none to search for.
  if (pattern.empty() || EndsWithSeparator(pattern) || parsed.path.IsRoot()) return kNoMoreFiles;
  const std::string name = parsed.path.parts.back();
  parsed.path.parts.pop_back();
  const HostEntry folder = ResolveDosPath(drives, parsed.path);
  if (!folder.Exists() || !folder.isDirectory) return kPathNotFound;
  const fs::path root = *drives.LookupDrive(parsed.path.drive);
  // A search for one name looks that name up, as an open would, and lists
  // the folder only when it is not there as DOS spells it.
  if (!HasWildcards(name) && IsValid83(name)) {
    if (const auto entry = FindInFolder(root, folder.host, name)) {
      DirEntry made = MakeEntry(entry->name, entry->host);
      if (AttributesMatch(made.attributes, attributes)) found.push_back(std::move(made));
    }
    // The search ends here whether or not the name was found, so the listing below serves
    // wildcards and names that are not valid 8.3.
    return found.empty() ? kNoMoreFiles : kNoError;
  }
  for (DirEntry& entry : ListDirectory(root, folder.host, name)) {
    if (AttributesMatch(entry.attributes, attributes)) found.push_back(std::move(entry));
  }
  return found.empty() ? kNoMoreFiles : kNoError;
}

// A result of 0 does not prove the file is missing: a writable file with a stored byte of 0 gives
// the same.
std::uint8_t HostAttributes(const fs::path& host) {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return 0;
  return AttributesOf(host, st);
}

ErrorCode SetHostAttributes(const fs::path& host, std::uint8_t attributes) {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return kFileNotFound;
  if (attributes & (kVolumeLabel | kDirectory | 0xC0)) return kAccessDenied;
  const std::uint8_t stored = attributes & kStoredBits;
  // Stored before the permissions change, because Linux wants write permission on the file for
  // user attributes and a chmod to read-only would take it away.
  if (::setxattr(host.c_str(), kAttributeName, &stored, 1, 0) != 0) {
    // Without extended attributes only the archive bit may be lost.
    if (stored & (kHidden | kSystem)) return kAccessDenied;
  }
  // Read-only removes write permission for everyone, but clearing it restores the owner's alone:
  // 0664 becomes 0444 and then 0644.
  const mode_t writable = (attributes & kReadOnly) ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                                   : st.st_mode | S_IWUSR;
  // Skipping an unneeded chmod lets the call succeed on files this user may write but does not
  // own.
  if ((writable & 07777) != (st.st_mode & 07777) && ::chmod(host.c_str(), writable & 07777) != 0) return kAccessDenied;
  return kNoError;
}

// A DOS date has seven bits for the year, counted from 1980, so times outside 1980 to 2107 are
// moved to the nearest end.
PackedStamp PackHostTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  const int year = local.tm_year + 1900;
  if (year < 1980) return {0, pc::DosStamp::PackDate(1980, 1, 1)};
  if (year > 2107) return {pc::DosStamp::PackTime(23, 59, 59), pc::DosStamp::PackDate(2107, 12, 31)};
  return {pc::DosStamp::PackTime(local.tm_hour, local.tm_min, local.tm_sec),
          pc::DosStamp::PackDate(year, local.tm_mon + 1, local.tm_mday)};
}

std::time_t HostTimeOf(const pc::DateTime& when) {
  std::tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_sec = when.second;
  // Lets mktime work out whether daylight saving applied at that time, as a DOS stamp does not
  // say.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

std::time_t UnpackToHostTime(PackedStamp stamp) { return HostTimeOf(stamp.Unpack()); }

PackedStamp HostFileStamp(const fs::path& host) {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return {};
  return PackHostTime(st.st_mtime);
}

ErrorCode SetHostFileStamp(const fs::path& host, PackedStamp stamp) {
  const std::time_t t = UnpackToHostTime(stamp);
  // -1 is mktime's failure value and lies before 1980, so no valid DOS stamp can produce it.
  if (t == static_cast<std::time_t>(-1)) return kInvalidData;
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  return ::utimensat(AT_FDCWD, host.c_str(), times, 0) == 0 ? kNoError : kAccessDenied;
}

}  // namespace dos
