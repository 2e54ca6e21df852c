// Directory services: make, remove, change, and the current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/dos/paths.h"
#include "platform/dos/functions.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

// Reads a name from the program's memory and parses it. An empty name is refused here as path not
// found, before the parser sees it.
ParsedPath ParseName(Call& c, std::uint16_t segment, std::uint16_t offset) {
  const std::string name = c.NameAt(segment, offset);
  if (name.empty()) return {kPathNotFound, {}};
  return ParseDosPath(c.process, name);
}

ErrorCode MakeDirectory(Call& c) {
  const ParsedPath parsed = ParseName(c, c.regs.DS, c.regs.DX);
  if (parsed.error) return parsed.error;
  const HostEntry entry = ResolveDosPath(c.drives, parsed.path);
  if (entry.Exists()) return kAccessDenied;
  // Anything already there, file or folder, was refused above. What is left is a name that cannot
  // be made, and these services report "file not found" as "path not found".
  if (!entry.Creatable()) return entry.error == kFileNotFound ? kPathNotFound : entry.error;
  return ::mkdir(entry.host.c_str(), 0777) == 0 ? kNoError : kAccessDenied;
}

// Each drive has its own current directory, so the comparison is with that of the path's own
// drive: a folder current on D: counts even while C: is the current drive. Without a process
// nothing is current.
bool IsCurrentDirectory(const Call& c, const DosPath& path) {
  return c.process && c.process->currentDirectory[path.drive] == path.Directory();
}

ErrorCode RemoveDirectory(Call& c) {
  const ParsedPath parsed = ParseName(c, c.regs.DS, c.regs.DX);
  if (parsed.error) return parsed.error;
  const HostEntry entry = ResolveDosPath(c.drives, parsed.path);
  if (!entry.Exists()) return entry.error == kFileNotFound ? kPathNotFound : entry.error;
  if (!entry.isDirectory || entry.dos.IsRoot()) return kAccessDenied;
  // Tested before the host is asked, because rmdir knows nothing of the DOS current directory and
  // could remove it from under the program.
  if (IsCurrentDirectory(c, entry.dos)) return kCurrentDirectory;
  // A folder holding host entries DOS cannot see is not empty either.
  return ::rmdir(entry.host.c_str()) == 0 ? kNoError : kAccessDenied;
}

ErrorCode ChangeDirectory(Call& c) {
  if (!c.process) return kInvalidFunction;
  const ParsedPath parsed = ParseName(c, c.regs.DS, c.regs.DX);
  // A bad drive letter is reported as a missing path here, unlike in the make and remove services.
  if (parsed.error) return parsed.error == kInvalidDrive ? kPathNotFound : parsed.error;
  const HostEntry entry = ResolveDosPath(c.drives, parsed.path);
  if (!entry.Exists() || !entry.isDirectory) return kPathNotFound;
  // Stores the directory as resolved, not as the program spelled it, and for that drive alone; the
  // current drive does not change.
  c.process->currentDirectory[entry.dos.drive] = entry.dos.Directory();
  return kNoError;
}

// DL counts from 1 with 0 for the current drive, while drives are indexed from 0: DL = 3 gives 2,
// which is C:. Without a process, DL = 0 means C: as well. The range is checked before the drive
// is used as an index.
ErrorCode CurrentDirectory(Call& c) {
  const std::uint8_t drive = c.regs.DL() == 0 ? (c.process ? c.process->currentDrive : 2)
                                              : static_cast<std::uint8_t>(c.regs.DL() - 1);
  if (drive >= 26 || !c.drives.LookupDrive(drive)) return kInvalidDrive;
  const std::string directory = c.process ? c.process->currentDirectory[drive] : std::string();
  // DOS callers provide 64 bytes, so at most 63 characters go out with the closing zero.
  c.Memory().WriteZ(c.regs.DS, c.regs.SI, directory.substr(0, 63));
  c.regs.AX = 0x0100;
  return kNoError;
}

}  // namespace

void AddDirectoryServices(ServiceTable& table) {
  table[function::kMakeDirectory] = MakeDirectory;
  table[function::kRemoveDirectory] = RemoveDirectory;
  table[function::kChangeDirectory] = ChangeDirectory;
  table[function::kCurrentDirectory] = CurrentDirectory;
}

}  // namespace dos
