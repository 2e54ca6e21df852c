#pragma once
// The names callers hand the driver are DOS paths, resolved through the same
// drive mapping as INT 21h; here they become host paths or CAS codes.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/cas/records/codes.h"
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

// Files that change together, in one folder: each written whole (through a
// temporary name, or in place when nothing refers to its name yet), their
// bytes flushed side by side, then named in the order given and the folder
// flushed once. False, with none of them renamed, when one could not be
// written.
struct WholeFile {
  std::filesystem::path path;
  std::span<const std::uint8_t> bytes;
  bool fresh = false;
};
bool WriteTogether(std::span<const WholeFile> files);
// Makes the names made, replaced and removed in folder last.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace cas
