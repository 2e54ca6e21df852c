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
#include "platform/text/upper_case.h"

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
int RoomFor(int last) { return std::min(last + 1, kMaxCapacity); }
bool MakeRoom(TextLine& line, int last) { return last <= kMaxCapacity && GrowLine(line, RoomFor(last)); }

std::size_t Find(std::span<const std::uint8_t> bytes, std::uint8_t b) {
  const void* at = bytes.empty() ? nullptr : std::memchr(bytes.data(), b, bytes.size());
  return at ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - bytes.data()) : bytes.size();
}

// Takes the file's bytes into the text at the cursor. The characters of a
// line are collected and stored with one growth of the line at its end,
// which leaves the heap far less cut up than a growth every 16 characters.
// Where that growth is refused they are stored one by one, so the load
// stops exactly where the line would not grow further. The line a line end
// asks for is made when its text is known, the heap asked in the same order.
class TextReader {
 public:
  explicit TextReader(EditView& v) : v_(v) {}

  Taken TakeBlock(std::span<const std::uint8_t> bytes) {
    const std::size_t textEnd = Find(bytes, kEndOfText);
    std::span<const std::uint8_t> text = bytes.first(textEnd);
    for (;;) {
      const std::size_t end = Find(text, 10);
      const std::span<const std::uint8_t> chars = WithoutReturns(text.first(end));
      // A line past the longest stops the load at the character that would
      // stand beyond it; storing it fails.
      const std::size_t limit = CharactersBeforeTooLong();
      if (pending_.size() + chars.size() >= limit) {
        Store(chars.first(limit - pending_.size()));
        return Taken::Full;
      }
      if (end == text.size()) {
        if (textEnd < bytes.size()) return Store(chars) ? Taken::End : Taken::Full;
        pending_.insert(pending_.end(), chars.begin(), chars.end());
        return Taken::More;
      }
      if (!Store(chars)) return Taken::Full;
      owed_ = true;
      text = text.subspan(end + 1);
    }
  }

  // The characters collected and then chars, the rest of the line; false
  // when the line would not hold them or could not be had.
  bool Store(std::span<const std::uint8_t> chars = {}) {
    const std::size_t n = pending_.size() + chars.size();
    if (owed_) {
      owed_ = false;
      const int need = n > 0 && n <= kMaxCapacity ? RoomFor(static_cast<int>(n)) : 0;
      if (!InsertLineAfter(v_, 1, need)) return false;
      v_.col = 1;
    }
    bool stored = true;
    if (n > 0 && MakeRoom(*v_.curLine, v_.col + static_cast<int>(n) - 1)) {
      std::uint8_t* at = v_.curLine->buffer + v_.col;
      if (!pending_.empty()) std::memcpy(at, pending_.data(), pending_.size());
      if (!chars.empty()) std::memcpy(at + pending_.size(), chars.data(), chars.size());
      v_.col += static_cast<int>(n);
    } else {
      stored = StoreOneByOne(pending_) && StoreOneByOne(chars);
    }
    pending_.clear();
    return stored;
  }

 private:
  bool StoreOneByOne(std::span<const std::uint8_t> chars) {
    for (std::uint8_t b : chars) {
      if (!MakeRoom(*v_.curLine, v_.col)) return false;
      (*v_.curLine)[v_.col++] = b;
    }
    return true;
  }

  // How many characters the line takes before the one that would stand
  // past the longest line.
  std::size_t CharactersBeforeTooLong() const {
    const long col = owed_ ? 1 : v_.col;
    return static_cast<std::size_t>(std::max(1L, kMaxCapacity + 2 - col));
  }

  // 13 is skipped wherever it stands; most often it ends the line.
  std::span<const std::uint8_t> WithoutReturns(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && bytes.back() == 13) bytes = bytes.first(bytes.size() - 1);
    if (Find(bytes, 13) == bytes.size()) return bytes;
    kept_.clear();
    for (std::uint8_t b : bytes) {
      if (b != 13) kept_.push_back(b);
    }
    return kept_;
  }

  EditView& v_;
  bool owed_ = false;  // a line end was read; the line after it is not made yet
  std::vector<std::uint8_t> pending_;  // the line's characters from earlier blocks
  std::vector<std::uint8_t> kept_;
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
    const Taken taken = reader.TakeBlock(std::span(block).first(got.value));
    if (taken == Taken::End) return true;
    if (taken == Taken::Full) {
      EditorError(kPartialRead);
      return false;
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
    if (text::UpperCase(a[i]) != text::UpperCase(b[i])) return false;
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
