#pragma once
// The names callers hand the driver are DOS paths, resolved through the same
// drive mapping as INT 21h; here they become host paths or CAS codes.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/cas/codes.h"
#include "platform/dos/drive_map.h"
#include "platform/pc/program.h"

namespace cas {

struct HostName {
  Code code = kOk;                 // kOk, kFileNotFound, kPathNotFound or kAccessDenied
  std::filesystem::path host;
  std::string dos;                 // the full DOS path
  bool isDirectory = false;
  bool creatable = false;          // kFileNotFound with its folder in place
};

// An existing file or directory. process gives the current drive and
// directory for a relative name; null means the root of C:.
HostName FindHostName(const dos::DriveMap& drives, const pc::ProgramContext* process, std::string_view dosPath);

// The host folder of a DOS directory, made (with its parents) when missing.
HostName MakeDirectory(const dos::DriveMap& drives, std::string_view dosPath);

// A host file written whole through a temporary name, so that a crash leaves
// the old content or the new, never half of it.
bool WriteWhole(const std::filesystem::path& file, const void* bytes, std::size_t size);

// The same, but the new name lasts only once SyncFolder has flushed the
// folder: files that change together share that one flush.
bool ReplaceWhole(const std::filesystem::path& file, const void* bytes, std::size_t size);
// A file under a name nothing refers to yet, written in place and flushed;
// its name, too, lasts once the folder is flushed.
bool WriteFresh(const std::filesystem::path& file, const void* bytes, std::size_t size);
// Makes the names made, replaced and removed in folder last.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace cas
