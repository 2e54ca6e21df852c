#pragma once
// The names callers hand the driver are DOS paths, resolved through the same
// drive mapping as INT 21h; here they become host paths or CAS codes.
#include <cstdint>
#include <filesystem>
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

}  // namespace cas
