#pragma once
// Files of fixed-size records, read and written whole, through INT 21h.
// Failures set the pending I/O result (IOResult) instead of throwing; while
// one is pending every operation does nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/pc/program.h"

namespace rtl {

// The open mode Reset uses: 0 read only, 1 write only, 2 read and write.
std::uint8_t FileMode();
void SetFileMode(std::uint8_t mode);

// Opens with Reset read only for as long as it lives, so that a file marked
// read-only can still be read.
class ReadOnlyMode {
 public:
  ReadOnlyMode() : saved_(FileMode()) { SetFileMode(0); }
  ~ReadOnlyMode() { SetFileMode(saved_); }
  ReadOnlyMode(const ReadOnlyMode&) = delete;
  ReadOnlyMode& operator=(const ReadOnlyMode&) = delete;

 private:
  std::uint8_t saved_;
};

class File {
 public:
  explicit File(std::size_t recordSize = 128) : recordSize_(recordSize ? recordSize : 1) {}
  explicit File(std::string_view name, std::size_t recordSize = 128) : File(recordSize) { Assign(name); }
  ~File();  // closes an open file
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  void Assign(std::string_view name);
  const std::string& Name() const { return name_; }
  std::size_t RecordSize() const { return recordSize_; }

  void Reset();                     // open an existing file (FileMode)
  void Reset(std::size_t recordSize);
  void Rewrite();                   // create or empty
  void Rewrite(std::size_t recordSize);
  void Close();
  bool IsOpen() const { return open_; }
  std::uint16_t Handle() const { return handle_; }

  // count whole records; reading past the end is kDiskReadError.
  void Read(void* records, std::size_t count = 1);
  void Write(const void* records, std::size_t count = 1);
  // As many whole records as there are, up to count, into done.
  void BlockRead(void* records, std::size_t count, std::size_t& done);
  void BlockWrite(const void* records, std::size_t count, std::size_t& done);

  // A whole record object: sizeof(Record) must be a multiple of the record size.
  template <typename Record>
    requires(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>)
  void Read(Record& record) {
    ReadBytes(&record, sizeof(Record));
  }
  template <typename Record>
    requires(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>)
  void Write(const Record& record) {
    WriteBytes(&record, sizeof(Record));
  }

  // In records; a part record at the end is not counted.
  std::int32_t FileSize();
  std::int32_t FilePos();
  bool Eof();
  void Seek(std::int32_t record);
  void Truncate();  // at the current position

  // On a closed, assigned file.
  void Erase();
  void Rename(std::string_view newName);

 private:
  void ReadBytes(void* bytes, std::size_t size);
  void WriteBytes(const void* bytes, std::size_t size);
  bool Ready();   // no I/O result pending
  bool Usable();  // ready and open (else kFileNotOpen)
  void Open(std::uint16_t function, std::uint8_t mode);
  std::string name_;
  std::size_t recordSize_;
  std::uint16_t handle_ = 0;
  bool open_ = false;
  pc::ProgramContext* owner_ = nullptr;  // whose handle it is
};

// A file of one record type: record size sizeof(Record).
template <typename Record>
class TypedFile : public File {
 public:
  TypedFile() : File(sizeof(Record)) {}
  explicit TypedFile(std::string_view name) : File(name, sizeof(Record)) {}
};

}  // namespace rtl
