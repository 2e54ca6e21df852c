#include "editor/text_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <span>
#include <vector>
#include <string>

#include "editor/dos_file.h"
#include "editor/editor_error.h"
#include "editor/render.h"

namespace editor {

pc::CountedString<80> IOMessage(std::uint16_t code) {
  switch (code) {
    case 1: return "File does not exist!!! ";
    case 2: return "File is not open for input!!! ";
    case 3: return "File is not open for output!!! ";
    case 4: return "File is not open!!! ";
    case 5: return "Read error or directory not found!!! ";
    case 6: return "Write error!!! ";
    case 0x10: return "Invalid numeric format!!! ";
    case 0x20: return "Not allowed on logical device!!! ";
    case 0x21: return "Not allowed in direct mode!!! ";
    case 0x22: return "Cannot assign to standard files!!! ";
    case 0x90: return "Record length mismatch!!! ";
    case 0x91: return "Cannot seek beyond end of file!!! ";
    case 0x99: return "Unexpected end of file!!! ";
    case 0xF0: return "Disk write error occurred!!! ";
    case 0xF1: return "Directory is full!!! ";
    case 0xF2: return "File size overflow!!! ";
    case 0xFF: return "File has disappeared!!! ";
    default: return "Fatal Error !!! ";
  }
}

namespace {

constexpr std::size_t kBlock = 512;
constexpr std::uint8_t kEndOfText = 26;

bool IsSingleBlankLine(const EditView& v) {
  const TextLine& line = *v.curLine;
  return !line.prev && !line.next && LastNonSpace(line) == 0;
}

enum class Taken { More, End, Full };

// Room for a character at position last and one space behind it, as typing
// leaves it, so that End and Left put the cursor after a loaded line's text;
// only a line of the longest size fills its buffer to the end.
bool MakeRoom(TextLine& line, int last) {
  return last <= kMaxCapacity && GrowLine(line, std::min(last + 1, kMaxCapacity));
}

// Takes the file's bytes into the text at the cursor. The characters of a
// line are collected and stored with one growth of the line at its end,
// which leaves the heap far less cut up than a growth every 16 characters.
// Where that growth is refused they are stored one by one, so the load
// stops exactly where the line would not grow further.
class TextReader {
 public:
  explicit TextReader(EditView& v) : v_(v) { pending_.reserve(kBlock); }

  Taken Take(std::uint8_t b) {
    switch (b) {
      case 13:
        return Taken::More;
      case 10:
        if (!Store() || !InsertLineAfter(v_, 1)) return Taken::Full;
        v_.col = 1;
        return Taken::More;
      case kEndOfText:
        return Store() ? Taken::End : Taken::Full;
      default:
        pending_.push_back(b);
        // A line past the longest is refused now rather than collected.
        if (v_.col + static_cast<int>(pending_.size()) - 1 > kMaxCapacity && !Store()) return Taken::Full;
        return Taken::More;
    }
  }

  // Ordinary characters from the front of bytes, as many as Take would
  // collect one by one before it has to look at the line: how many.
  std::size_t TakePlain(std::span<const std::uint8_t> bytes) {
    const long room = kMaxCapacity - (v_.col + static_cast<long>(pending_.size()) - 1);
    std::size_t n = 0;
    const std::size_t most = room > 0 ? std::min(bytes.size(), static_cast<std::size_t>(room)) : 0;
    while (n < most && bytes[n] != 10 && bytes[n] != 13 && bytes[n] != kEndOfText) ++n;
    pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }

  // The characters collected so far; false when the line would not hold them.
  bool Store() {
    const int n = static_cast<int>(pending_.size());
    TextLine& line = *v_.curLine;
    bool stored = true;
    if (n > 0 && MakeRoom(line, v_.col + n - 1)) {
      std::memcpy(line.buffer + v_.col, pending_.data(), pending_.size());
      v_.col += n;
    } else {
      for (std::uint8_t b : pending_) {
        stored = MakeRoom(*v_.curLine, v_.col);
        if (!stored) break;
        (*v_.curLine)[v_.col++] = b;
      }
    }
    pending_.clear();
    return stored;
  }

 private:
  EditView& v_;
  std::vector<std::uint8_t> pending_;
};

// Reads blocks until the end of the text; false after a message when the
// rest of the file could not be taken.
bool ReadInto(EditView& v, std::uint16_t handle) {
  TextReader reader(v);
  std::array<std::uint8_t, kBlock> block{};
  for (;;) {
    const dosfile::Answer got = dosfile::Read(handle, block);
    if (!got.ok || got.value == 0) {
      const bool stored = reader.Store();
      if (!stored) EditorError(kPartialRead);
      if (stored && !got.ok) EditorError(IOMessage(got.value));
      return stored && got.ok;
    }
    for (std::size_t i = 0; i < got.value; ++i) {
      i += reader.TakePlain(std::span(block).subspan(i, got.value - i));
      if (i == got.value) break;
      const Taken taken = reader.Take(block[i]);
      if (taken == Taken::End) return true;
      if (taken == Taken::Full) {
        EditorError(kPartialRead);
        return false;
      }
    }
  }
}

}  // namespace

bool LoadFile(EditorState& ed, std::string_view name) {
  const dosfile::Answer opened = dosfile::OpenForReading(name);
  if (!opened.ok) {
    EditorError(IOMessage(opened.value));
    return false;
  }
  EditView& v = ed.view;
  if (!IsSingleBlankLine(v) && !InsertLineAfter(v, 1)) {
    EditorError(kPartialRead);
    dosfile::Close(opened.value);
    return false;
  }
  const EditView start = v;
  const bool whole = ReadInto(v, opened.value);
  dosfile::Close(opened.value);
  v.topLine = start.topLine;
  v.curLine = start.curLine;
  v.col = start.col;
  v.row = start.row;
  ResyncRows(ed);
  ed.Modified = true;
  return whole;
}

namespace {

// The replacement is written beside the file under this name first.
constexpr std::string_view kScratchName = "EDITOR.$$$";

std::string DirectoryOf(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string() : std::string(name.substr(0, cut + 1));
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool WriteAll(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
  const dosfile::Answer wrote = dosfile::Write(handle, bytes);
  if (!wrote.ok) {
    EditorError(IOMessage(6));
    return false;
  }
  if (wrote.value < bytes.size()) {
    EditorError(kDiskFull);
    return false;
  }
  return true;
}

// Gathers the text into blocks, so a text of many short lines is not
// written a line at a time.
class BlockWriter {
 public:
  explicit BlockWriter(std::uint16_t handle) : handle_(handle) { block_.reserve(kWriteBlock); }
  bool Put(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const std::size_t n = std::min(bytes.size(), kWriteBlock - block_.size());
      block_.insert(block_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      bytes = bytes.subspan(n);
      if (block_.size() == kWriteBlock && !Flush()) return false;
    }
    return true;
  }
  bool Flush() {
    const bool ok = block_.empty() || WriteAll(handle_, block_);
    block_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kWriteBlock = 0x8000;
  std::uint16_t handle_;
  std::vector<std::uint8_t> block_;
};

bool WriteText(std::uint16_t handle, const TextLine* first) {
  static constexpr std::uint8_t kLineEnd[] = {13, 10};
  static constexpr std::uint8_t kTextEnd[] = {kEndOfText, kEndOfText};
  BlockWriter out(handle);
  for (const TextLine* line = first; line; line = line->next) {
    const int n = LastNonSpace(*line);
    if (n > 0 && !out.Put({line->buffer + 1, static_cast<std::size_t>(n)})) return false;
    if (line->next && !out.Put(kLineEnd)) return false;
  }
  return out.Put(kTextEnd) && out.Flush();
}

// Puts the finished scratch file in the place of the old one.
bool Replace(const std::string& scratch, std::string_view name) {
  const dosfile::Answer removed = dosfile::Delete(name);
  if (!removed.ok && removed.value != 2) {
    dosfile::Delete(scratch);
    EditorError(IOMessage(removed.value));
    return false;
  }
  const dosfile::Answer renamed = dosfile::Rename(scratch, name);
  if (!renamed.ok) {
    EditorError(IOMessage(renamed.value));  // the text is kept in the scratch file
    return false;
  }
  return true;
}

}  // namespace

bool WriteLines(std::string_view name, const TextLine* first) {
  if (name.empty()) return false;
  const std::string dir = DirectoryOf(name);
  const std::string scratch = dir + std::string(kScratchName);
  const bool direct = SameName(name.substr(dir.size()), kScratchName);
  const std::string target = direct ? std::string(name) : scratch;

  const dosfile::Answer created = dosfile::Create(target);
  if (!created.ok) {
    EditorError(IOMessage(created.value));
    return false;
  }
  const bool written = WriteText(created.value, first);
  const dosfile::Answer closed = dosfile::Close(created.value);
  if (written && !closed.ok) EditorError(IOMessage(6));
  if (!written || !closed.ok) {
    if (!direct) dosfile::Delete(scratch);
    return false;
  }
  return direct || Replace(scratch, name);
}

}  // namespace editor
