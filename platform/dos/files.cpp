// Handle services: create, open, close, read, write, seek, duplicate, and
// the by-name ones that go with them (delete, attributes, rename, stamps).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos/handles.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"
#include "platform/dos/functions.h"
#include "platform/dos/service.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

constexpr ErrorCode kSeekError = 25;

// Host errors without a closer DOS code, such as missing permission or a read-only file system,
// end up as access denied.
ErrorCode FromErrno(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOSPC: return kWriteFault;
    default: return kAccessDenied;
  }
}

// The open files belong to the process, so there are none without one. A slot found by SlotOf
// therefore proves that this is not null, which ReadConsole and Duplicate rely on.
ProcessFiles* FilesOf(Call& c) { return c.process ? &c.process->State<ProcessFiles>() : nullptr; }

// The handle in BX, or nothing when it is not open.
HandleSlot* SlotOf(Call& c) {
  ProcessFiles* files = FilesOf(c);
  return files ? files->Find(c.regs.BX) : nullptr;
}

// Gives an empty name an entry with its error set, so that callers need to look at the entry
// alone.
HostEntry ResolveName(Call& c, std::uint16_t segment, std::uint16_t offset) {
  const std::string name = c.NameAt(segment, offset);
  if (name.empty()) {
    HostEntry none;
    none.error = kPathNotFound;
    return none;
  }
  return ResolvePath(c.drives, c.process, name);
}

// Opens host at the lowest free handle and puts the handle in AX.
ErrorCode OpenAt(Call& c, const fs::path& host, int flags, std::uint8_t access) {
  ProcessFiles* files = FilesOf(c);
  if (!files) return kInvalidFunction;
  // The handle is looked for before the host file is opened: with O_CREAT or O_TRUNC, a full table
  // would otherwise still create or empty the file.
  const std::uint16_t handle = files->FreeHandle();
  if (handle == kMaxHandles) return kTooManyOpenFiles;
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return FromErrno(errno);
  // Held by a shared pointer because Duplicate lets several handles refer to the same open file.
  files->slots[handle].file = std::make_shared<OpenFile>(fd, host, access, c.machine.Clock());
  c.regs.AX = handle;
  return kNoError;
}

// An existing file is emptied, or refused when it must be new; read-only files and directories are
// not touched. The attributes come from CX, where directory and label make no sense for a file.
ErrorCode CreateFile(Call& c, bool mustBeNew) {
  const std::uint8_t attributes = static_cast<std::uint8_t>(c.regs.CX);
  if (attributes & (kDirectory | kVolumeLabel)) return kAccessDenied;
  const HostEntry entry = ResolveName(c, c.regs.DS, c.regs.DX);
  int flags = O_RDWR | O_CREAT;
  if (entry.Exists()) {
    if (mustBeNew) return kFileExists;
    if (entry.isDirectory || (HostAttributes(entry.host) & kReadOnly)) return kAccessDenied;
    flags |= O_TRUNC;
  } else if (entry.Creatable()) {
    // The name was free when it was resolved. If a host program has created it since, the open
    // fails instead of taking over that file.
    flags |= O_EXCL;
  } else {
    return entry.error == kFileNotFound ? kPathNotFound : entry.error;
  }
  if (const ErrorCode error = OpenAt(c, entry.host, flags, 2)) return error;
  // Set after the open on purpose: a file created as read-only loses its write permission here,
  // but the handle already open can still write to it.
  SetHostAttributes(entry.host, attributes | kArchive);
  return kNoError;
}

ErrorCode Create(Call& c) { return CreateFile(c, false); }
ErrorCode CreateNew(Call& c) { return CreateFile(c, true); }

ErrorCode Open(Call& c) {
  // The low three bits choose reading, writing or both; the sharing bits above them are ignored.
  // AL = 0x42 gives 2, read and write.
  const std::uint8_t access = c.regs.AL() & 7;
  if (access > 2) return kInvalidAccessCode;
  const HostEntry entry = ResolveName(c, c.regs.DS, c.regs.DX);
  if (!entry.Exists()) return entry.error;
  if (entry.isDirectory) return kAccessDenied;
  if (access != 0 && (HostAttributes(entry.host) & kReadOnly)) return kAccessDenied;
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  return OpenAt(c, entry.host, flags, access);
}

// Empties this handle's slot and with it its share in the open file. Duplicates keep theirs and go
// on working.
ErrorCode Close(Call& c) {
  HandleSlot* slot = SlotOf(c);
  if (!slot) return kInvalidHandle;
  *slot = HandleSlot{};
  return kNoError;
}

// Input is taken a line at a time and the rest is kept for the next read. "HELLO" and Enter make 7
// bytes: a read of 4 returns "HELL", the next one "O", CR and LF without waiting. At the end of
// the input the count is 0, which programs take as the end of the file.
ErrorCode ReadConsole(Call& c, std::vector<std::uint8_t>& out) {
  std::string& line = FilesOf(c)->consoleLine;
  if (line.empty()) line = ReadConsoleLine(c.console);
  const std::size_t n = std::min<std::size_t>(line.size(), out.size());
  std::copy_n(line.begin(), n, out.begin());
  line.erase(0, n);
  out.resize(n);
  return kNoError;
}

// A host read may return less than asked before the end of the file, so this goes on until the
// buffer is full or a read gives 0. An interrupted read is tried again.
ErrorCode ReadFile(OpenFile& file, std::vector<std::uint8_t>& out) {
  if (!file.CanRead()) return kAccessDenied;
  std::size_t done = 0;
  while (done < out.size()) {
    const long n = file.Read(out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kReadFault;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return kNoError;
}

ErrorCode Read(Call& c) {
  HandleSlot* slot = SlotOf(c);
  if (!slot) return kInvalidHandle;
  // Starts at the size asked for; the readers shrink it to what they got, and that size becomes
  // the count in AX. On an error neither memory nor AX is changed.
  std::vector<std::uint8_t> bytes(c.regs.CX);
  const ErrorCode error = slot->console ? ReadConsole(c, bytes) : ReadFile(*slot->file, bytes);
  if (error) return error;
  c.Memory().Write(c.regs.DS, c.regs.DX, bytes);
  c.regs.AX = static_cast<std::uint16_t>(bytes.size());
  return kNoError;
}

ErrorCode WriteFile(OpenFile& file, const std::vector<std::uint8_t>& bytes, std::uint16_t& written) {
  if (!file.CanWrite()) return kAccessDenied;
  file.MarkWritten();
  // In DOS, writing zero bytes sets the file's length to the current position, cutting it or
  // extending it. A plain host write of nothing would leave the length as it was.
  if (bytes.empty()) {
    const off_t at = ::lseek(file.Fd(), 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(file.Fd(), at) != 0) return kWriteFault;
    written = 0;
    return kNoError;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.Fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOSPC) break;  // a short count tells the program the disk is full
    if (n < 0) return kWriteFault;
    done += static_cast<std::size_t>(n);
  }
  // Fits in 16 bits, as the byte count came from CX.
  written = static_cast<std::uint16_t>(done);
  return kNoError;
}

ErrorCode Write(Call& c) {
  HandleSlot* slot = SlotOf(c);
  if (!slot) return kInvalidHandle;
  std::vector<std::uint8_t> bytes(c.regs.CX);
  c.Memory().Read(c.regs.DS, c.regs.DX, bytes);
  // The console takes everything, so the count starts as CX; for a file WriteFile puts in the real
  // one.
  std::uint16_t written = c.regs.CX;
  if (slot->console) {
    c.console.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } else if (const ErrorCode error = WriteFile(*slot->file, bytes, written)) {
    return error;
  }
  c.regs.AX = written;
  return kNoError;
}

ErrorCode Seek(Call& c) {
  HandleSlot* slot = SlotOf(c);
  if (!slot) return kInvalidHandle;
  const std::uint8_t origin = c.regs.AL();
  if (origin > 2) return kInvalidFunction;
  if (slot->console) {
    // The console has no position; the seek succeeds and reports 0.
    c.regs.AX = c.regs.DX = 0;
    return kNoError;
  }
  // CX:DX is one signed 32-bit offset. CX = 0xFFFF with DX = 0xFFFC is -4, which from the end of a
  // 100-byte file (origin 2) leads to 96.
  const auto offset = static_cast<std::int32_t>((std::uint32_t{c.regs.CX} << 16) | c.regs.DX);
  const int fd = slot->file->Fd();
  const off_t base = origin == 0 ? 0 : ::lseek(fd, 0, origin == 1 ? SEEK_CUR : SEEK_END);
  const off_t target = base + offset;
  // The new position goes back in DX:AX, so it must fit 32 bits without a sign. Beyond the end of
  // the file is allowed; before its start is an error and leaves the position alone.
  if (base < 0 || target < 0 || target > 0xFFFFFFFFLL) return kSeekError;
  if (::lseek(fd, target, SEEK_SET) < 0) return kSeekError;
  c.regs.AX = static_cast<std::uint16_t>(target & 0xFFFF);
  c.regs.DX = static_cast<std::uint16_t>((target >> 16) & 0xFFFF);
  return kNoError;
}

ErrorCode Duplicate(Call& c) {
  HandleSlot* slot = SlotOf(c);
  if (!slot) return kInvalidHandle;
  ProcessFiles& files = *FilesOf(c);
  const std::uint16_t handle = files.FreeHandle();
  if (handle == kMaxHandles) return kTooManyOpenFiles;
  // Copies the slot but shares the open file behind it, so both handles move one file position.
  files.slots[handle] = *slot;
  c.regs.AX = handle;
  return kNoError;
}

ErrorCode Delete(Call& c) {
  const HostEntry entry = ResolveName(c, c.regs.DS, c.regs.DX);
  if (!entry.Exists()) return entry.error;
  // The host would not stop this: unlink asks for permission on the folder, not on the file, so
  // the DOS read-only bit has to be tested here.
  if (entry.isDirectory || (HostAttributes(entry.host) & kReadOnly)) return kAccessDenied;
  return ::unlink(entry.host.c_str()) == 0 ? kNoError : FromErrno(errno);
}

ErrorCode Attributes(Call& c) {
  const HostEntry entry = ResolveName(c, c.regs.DS, c.regs.DX);
  if (!entry.Exists()) return entry.error;
  if (c.regs.AL() == 0) {
    c.regs.CX = HostAttributes(entry.host);
    c.regs.AX = c.regs.CX;
    return kNoError;
  }
  if (c.regs.AL() != 1) return kInvalidFunction;
  if (entry.dos.IsRoot()) return kAccessDenied;
  std::uint8_t wanted = static_cast<std::uint8_t>(c.regs.CX);
  // Reading a folder's attributes returns the directory bit, and programs write it back with their
  // change. It is dropped here because SetHostAttributes refuses it: 0x12 for a hidden folder is
  // passed on as 0x02.
  if (entry.isDirectory) {
    if ((wanted & ~kDirectory) & (kVolumeLabel | 0xC0)) return kAccessDenied;
    wanted &= static_cast<std::uint8_t>(~kDirectory);
  }
  return SetHostAttributes(entry.host, wanted);
}

ErrorCode Rename(Call& c) {
  const HostEntry from = ResolveName(c, c.regs.DS, c.regs.DX);
  if (!from.Exists()) return from.error;
  if (from.dos.IsRoot()) return kAccessDenied;
  const std::string newName = c.NameAt(c.regs.ES, c.regs.DI);
  const ParsedPath parsed = ParseDosPath(c.process, newName);
  if (newName.empty() || parsed.error) return newName.empty() ? kPathNotFound : parsed.error;
  if (parsed.path.drive != from.dos.drive) return kNotSameDevice;
  const HostEntry to = ResolveDosPath(c.drives, parsed.path);
  // The host's rename would silently replace an existing file, whereas DOS refuses.
  if (to.Exists()) return kAccessDenied;
  if (!to.Creatable()) return to.error == kFileNotFound ? kPathNotFound : to.error;
  // A folder can get a new name where it is but cannot move to another parent; a file may move
  // anywhere on its drive.
  if (from.isDirectory && to.host.parent_path() != from.host.parent_path()) return kAccessDenied;
  return ::rename(from.host.c_str(), to.host.c_str()) == 0 ? kNoError : FromErrno(errno);
}

ErrorCode FileStamp(Call& c) {
  HandleSlot* slot = SlotOf(c);
  if (!slot) return kInvalidHandle;
  if (c.regs.AL() > 1) return kInvalidFunction;
  if (slot->console) {
    // The console has no stamp to keep: setting one is accepted and ignored, and asking for it
    // gives the present time.
    if (c.regs.AL() == 1) return kNoError;
    const PackedStamp now = PackHostTime(std::time(nullptr));
    c.regs.CX = now.time;
    c.regs.DX = now.date;
    return kNoError;
  }
  OpenFile& file = *slot->file;
  if (c.regs.AL() == 0) {
    struct stat st {};
    // Asks through the open handle and not by name, so the answer belongs to this file even if its
    // name has changed since.
    if (::fstat(file.Fd(), &st) != 0) return kAccessDenied;
    const PackedStamp stamp = PackHostTime(st.st_mtime);
    c.regs.CX = stamp.time;
    c.regs.DX = stamp.date;
    return kNoError;
  }
  const std::time_t t = UnpackToHostTime({c.regs.CX, c.regs.DX});
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  if (::futimens(file.Fd(), times) != 0) return kAccessDenied;
  file.MarkStampSet();
  return kNoError;
}

}  // namespace

void AddFileServices(ServiceTable& table) {
  table[function::kCreate] = Create;
  table[function::kOpen] = Open;
  table[function::kClose] = Close;
  table[function::kRead] = Read;
  table[function::kWrite] = Write;
  table[function::kDelete] = Delete;
  table[function::kSeek] = Seek;
  table[function::kAttributes] = Attributes;
  table[function::kDuplicate] = Duplicate;
  table[function::kRename] = Rename;
  table[function::kFileStamp] = FileStamp;
  table[function::kCreateNew] = CreateNew;
}

}  // namespace dos
