#pragma once
// DOS paths on host folders, for INT 21h and for every other stand-in that
// is handed a DOS name (the CAS driver resolves each one through here).
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive_map.h"
#include "platform/dos/errors.h"
#include "platform/pc/dos_date.h"
#include "platform/pc/program.h"

namespace dos {

// A full DOS path: drive and upper-case 8.3 components below the root.
struct DosPath {
  std::uint8_t drive = 2;  // 0 = A:
  std::vector<std::string> parts;

  std::string Text() const;       // "C:\FAX\DOC", "C:\" for the root
  std::string Directory() const;  // "FAX\DOC", as INT 21h 47h gives it
  bool IsRoot() const { return parts.empty(); }
};

struct ParsedPath {
  ErrorCode error = kNoError;
  DosPath path;
};

// Puts the process's current drive and directory in front where the name
// has none, resolves "." and ".." ("..' at the root stays at the root), and
// cuts and upper-cases each component as DOS does. A null process means
// drive C: at its root. Errors: kInvalidDrive for a drive that is not a
// letter, kPathNotFound for a component with a forbidden character or a
// wildcard before the last one. Wildcards in the last component stay.
ParsedPath ParseDosPath(const pc::ProgramContext* process, std::string_view dosPath);

struct HostEntry {
  // kNoError: the entry exists. kFileNotFound: its folder exists and host
  // is where an entry of that name is made. kPathNotFound: a folder on the
  // way is missing. kInvalidDrive: the drive is not mapped.
  ErrorCode error = kNoError;
  std::filesystem::path host;
  bool isDirectory = false;
  DosPath dos;

  bool Exists() const { return error == kNoError; }
  bool Creatable() const { return error == kFileNotFound; }
};

// Finds each component in its host folder ignoring case; host entries that
// are not 8.3 names, or symlinks leading outside the drive's folder, are
// not there. A new entry's host name is the upper-case DOS name.
HostEntry ResolvePath(const DriveMap& drives, const pc::ProgramContext* process, std::string_view dosPath);
HostEntry ResolveDosPath(const DriveMap& drives, const DosPath& path);
// The folder of a DOS path, made with the folders on its way as they are
// missing: what ResolveDosPath finds of it then, or of the first part that
// could not be made or is a file.
HostEntry MakeDirectories(const DriveMap& drives, const DosPath& path);

// A directory entry as DOS sees it.
struct DirEntry {
  std::string name;  // upper case 8.3, "." or ".."
  std::filesystem::path host;
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
  std::uint16_t time = 0, date = 0;  // DOS packed
};

// The DOS-visible entries of a folder on a drive: "." and ".." first when
// it is not the root, then the rest sorted by name; with a pattern, only
// the entries whose names match it.
std::vector<DirEntry> ListDirectory(const std::filesystem::path& root, const std::filesystem::path& folder,
                                    std::string_view pattern = {});

// The entries of pattern's folder that match its last component and the
// search attributes as DOS has it: normal files always; directories, hidden
// and system entries only when asked; the volume label only when asked.
// Errors: kPathNotFound, kInvalidDrive, kNoMoreFiles (nothing matched).
ErrorCode FindEntries(const DriveMap& drives, const pc::ProgramContext* process, std::string_view pattern,
                      std::uint8_t attributes, std::vector<DirEntry>& found);
bool AttributesMatch(std::uint8_t entry, std::uint8_t search);

// Attributes of a host entry: read-only from its permission bits, hidden,
// system and archive kept in an extended attribute of the host file.
std::uint8_t HostAttributes(const std::filesystem::path& host);
ErrorCode SetHostAttributes(const std::filesystem::path& host, std::uint8_t attributes);

// DOS packed date and time of host local time; dates before 1980 give 1980
// and after 2107 give 2107.
using PackedStamp = pc::DosStamp;
PackedStamp PackHostTime(std::time_t t);
std::time_t UnpackToHostTime(PackedStamp stamp);
// Host local time of a date and time the machine's clock gives.
std::time_t HostTimeOf(const pc::DateTime& when);
PackedStamp HostFileStamp(const std::filesystem::path& host);
ErrorCode SetHostFileStamp(const std::filesystem::path& host, PackedStamp stamp);

}  // namespace dos
