#include "platform/cas/dos_names.h"

#include <fstream>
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
  dos::DosPath walk;
  walk.drive = parsed.path.drive;
  dos::HostEntry entry = dos::ResolveDosPath(drives, walk);
  for (const std::string& part : parsed.path.parts) {
    walk.parts.push_back(part);
    entry = dos::ResolveDosPath(drives, walk);
    if (entry.Creatable()) {
      std::error_code ec;
      std::filesystem::create_directory(entry.host, ec);
      entry = dos::ResolveDosPath(drives, walk);
    }
    if (!entry.Exists() || !entry.isDirectory) break;
  }
  name.code = entry.Exists() && entry.isDirectory ? kOk : (entry.Exists() ? kAccessDenied : CodeOf(entry.error));
  name.host = entry.host;
  name.dos = entry.dos.Text();
  name.isDirectory = entry.isDirectory;
  return name;
}

bool WriteWhole(const std::filesystem::path& file, const void* bytes, std::size_t size) {
  std::filesystem::path temporary = file;
  temporary += ".NEW";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  return !ec;
}

}  // namespace cas
