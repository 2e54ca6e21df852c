/*
 * Turns DOS paths into host paths through the drive map, with a CAS code for the outcome. One
 * function looks a name up, the other makes a folder, and both reduce DOS errors through CodeOf.
 */
#include "platform/cas/driver/dos_names.h"

#include <cstdint>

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
  // Filled in on failure too: MoveReceivedFile renames onto the host path of a name that came back
  // kFileNotFound but creatable.
  name.host = entry.host;
  name.dos = entry.dos.Text();
  name.isDirectory = entry.isDirectory;
  name.creatable = entry.Creatable();
  // A pattern such as C:\OUT\*.TXT cannot name one new file, so it becomes kPathNotFound; back()
  // needs the check for a path without parts.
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
  // A plain file already under that name gives kAccessDenied, not kOk.
  name.code = entry.Exists() && entry.isDirectory ? kOk : (entry.Exists() ? kAccessDenied : CodeOf(entry.error));
  name.host = entry.host;
  name.dos = entry.dos.Text();
  name.isDirectory = entry.isDirectory;
  return name;
}

}  // namespace cas
