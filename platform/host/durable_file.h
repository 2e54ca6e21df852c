#pragma once
// Host files that outlast a crash: bytes written whole and on the disk
// before anyone is told they are there, a file replaced through a
// temporary name so that the old content or the new is there, never half,
// and the folder that names them flushed too.
#include <cstdint>
#include <filesystem>
#include <span>

namespace host {

// All of bytes to fd, through interrupted calls; false (errno says why)
// when the disk took less.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);
// What it takes to read fd's bytes back (not their times) on the disk.
bool Flush(int fd);
// The same for the file at path.
bool FlushFile(const std::filesystem::path& file);
// Each file flushed and closed, on threads side by side: the flushes are
// what takes the time, and the disk takes them together. 0, or the errno
// of a flush that failed.
int FlushAndClose(std::span<const int> fds);
// A file made anew, never over another one: its descriptor, or -1 (errno
// EEXIST when the name is taken). flags: O_WRONLY or O_RDWR.
int CreateNew(const std::filesystem::path& file, int flags);
// Makes the names made, replaced and removed in folder last.
bool SyncFolder(const std::filesystem::path& folder);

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
// One file so.
bool WriteWhole(const std::filesystem::path& file, const void* bytes, std::size_t size);

}  // namespace host
