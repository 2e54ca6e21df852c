/*
 * Turns the path text a program passes into a DOS path and then into a host entry. ParseDosPath
 * works on text alone, joining the current directory and resolving dots; ResolveDosPath then walks
 * the host folders from the drive's root, one component at a time, through FindInFolder. Failures
 * travel in the error field of the result, and MakeDirectories repeats the walk with one more
 * component each time.
 */
#include "platform/dos/paths.h"

#include <algorithm>
#include <system_error>

#include "platform/dos/host_folder.h"
#include "platform/dos/names.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> SplitComponents(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The end of the text closes the last component like a separator. Empty pieces are dropped, so
    // "A\\\\B" and "\\A\\B\\" both give A and B.
    if (i == text.size() || IsSeparator(text[i])) {
      if (i > start) parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool ValidComponent(std::string_view name, bool allowWildcards) {
  const auto dot = name.find('.');
  // Without a dot, substr takes the whole name as the base.
  const std::string_view base = name.substr(0, dot);
  if (base.empty()) return false;
  if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return c == '.' || IsNameChar(c, allowWildcards); });
}

}  // namespace

std::string DosPath::Directory() const {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

std::string DosPath::Text() const {
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + Directory();
}

ParsedPath ParseDosPath(const pc::ProgramContext* process, std::string_view text) {
  ParsedPath result;
  result.path.drive = process ? process->currentDrive : 2;
  if (text.size() >= 2 && text[1] == ':') {
    const char letter = UpperText(text.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') return {kInvalidDrive, {}};
    result.path.drive = static_cast<std::uint8_t>(letter - 'A');
    text.remove_prefix(2);
  }
  std::vector<std::string_view> pieces;
  if (text.empty() || !IsSeparator(text.front())) {
    // A relative path starts from the current directory of its own drive: "D:X.TXT" uses that of
    // D:, even while C: is current.
    if (process) pieces = SplitComponents(process->currentDirectory[result.path.drive]);
  }
  const auto own = SplitComponents(text);
  const std::size_t firstOwn = pieces.size();
  pieces.insert(pieces.end(), own.begin(), own.end());

  std::vector<std::string>& parts = result.path.parts;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    if (piece == ".") continue;
    if (piece == "..") {
      // At the root there is nothing to remove, so ".." stays there. From GAMES\OLD, "..\*.DAT"
      // gives GAMES and *.DAT.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    // Wildcards are allowed only in the last component, and only if the caller typed it; a piece
    // from the current directory never qualifies.
    const bool last = i + 1 == pieces.size() && i >= firstOwn;
    if (!ValidComponent(piece, last)) return {kPathNotFound, {}};
    parts.push_back(CutTo83(piece));
  }
  return result;
}

HostEntry ResolveDosPath(const DriveMap& drives, const DosPath& path) {
  HostEntry entry;
  entry.dos = path;
  const auto root = drives.LookupDrive(path.drive);
  if (!root) {
    entry.error = kInvalidDrive;
    return entry;
  }
  fs::path folder = *root;
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    const bool last = i + 1 == path.parts.size();
    const std::string& name = path.parts[i];
    if (HasWildcards(name)) {
      // A pattern names no single entry. As with a missing name, the error tells whether the last
      // component or a folder on the way failed.
      entry.error = last ? kFileNotFound : kPathNotFound;
      return entry;
    }
    const auto found = FindInFolder(*root, folder, name);
    if (!found) {
      entry.error = last ? kFileNotFound : kPathNotFound;
      // The folder exists and only the last name is missing, so the host path where it could be
      // created is filled in. For a missing folder on the way it stays empty.
      if (last) entry.host = folder / name;
      return entry;
    }
    if (!last && !found->isDirectory) {
      entry.error = kPathNotFound;
      return entry;
    }
    folder = found->host;
    entry.isDirectory = found->isDirectory;
  }
  entry.host = folder;
  // The loop did not run for the root, so it is marked as a directory here.
  if (path.parts.empty()) entry.isDirectory = true;
  return entry;
}

HostEntry MakeDirectories(const DriveMap& drives, const DosPath& path) {
  DosPath walk;
  walk.drive = path.drive;
  // Resolving the bare drive first gives an answer for a path without components, and the drive's
  // error if it is missing.
  HostEntry entry = ResolveDosPath(drives, walk);
  for (const std::string& part : path.parts) {
    walk.parts.push_back(part);
    entry = ResolveDosPath(drives, walk);
    if (entry.Creatable()) {
      std::error_code ec;
      fs::create_directory(entry.host, ec);
      // Resolving again shows whether the folder is really there, so the error code of the
      // creation need not be looked at.
      entry = ResolveDosPath(drives, walk);
    }
    // A file in the way or a failed creation ends the walk, and the entry of that component is
    // returned.
    if (!entry.Exists() || !entry.isDirectory) break;
  }
  return entry;
}

HostEntry ResolvePath(const DriveMap& drives, const pc::ProgramContext* process, std::string_view dosPath) {
  const ParsedPath parsed = ParseDosPath(process, dosPath);
  if (parsed.error != kNoError) {
    HostEntry entry;
    entry.error = parsed.error;
    return entry;
  }
  return ResolveDosPath(drives, parsed.path);
}

}  // namespace dos
