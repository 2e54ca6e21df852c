#include "editor/line_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/pc/machine.h"

namespace editor {

namespace {

pc::Heap& ProgramHeap() { return pc::CurrentProgram().heap; }

// The smallest multiple of 16 greater than n.
int BufferSize(int n) { return 16 * ((n + 16) / 16); }

// Every line allocation leaves a reserve of free heap behind it: about 4 KB
// and the line once more, counted in paragraphs as the heap of the system's
// first runtime counted, so that the message box telling of a refusal can
// still be made. The count is figured in 16-bit arithmetic: a large sum
// wraps negative and then only the size of the allocation itself counts.
bool ReserveAllows(int reserveBase, std::size_t allocation) {
  const auto paragraphs = static_cast<std::int16_t>(static_cast<std::int16_t>(reserveBase) / 16);
  const std::size_t largest = ProgramHeap().MaxAvail();
  if (paragraphs >= 0 && largest <= static_cast<std::size_t>(paragraphs) * 16) return false;
  return largest >= allocation;
}

std::uint8_t* NewBuffer(int size) {
  auto* bytes = static_cast<std::uint8_t*>(ProgramHeap().Allocate(static_cast<std::size_t>(size)));
  if (bytes) std::memset(bytes, ' ', static_cast<std::size_t>(size));
  return bytes;
}

void FreeBuffer(TextLine& line) { ProgramHeap().Free(line.buffer, static_cast<std::size_t>(line.capacity) + 1); }

}  // namespace

int LastNonSpace(const TextLine& line) {
  for (int p = line.capacity; p >= 1; --p) {
    if (line[p] != ' ') return p;
  }
  return 0;
}

TextLine* NewLine(int n) {
  const int size = BufferSize(n);
  if (!ReserveAllows(n + 4128, static_cast<std::size_t>(size))) return nullptr;
  void* record = ProgramHeap().Allocate(sizeof(TextLine));
  if (!record) return nullptr;
  std::uint8_t* buffer = NewBuffer(size);
  if (!buffer) {
    ProgramHeap().Free(record, sizeof(TextLine));
    return nullptr;
  }
  auto* line = new (record) TextLine{};
  line->buffer = buffer;
  line->capacity = static_cast<std::int16_t>(size - 1);
  return line;
}

bool GrowLine(TextLine& line, int need) {
  if (line.capacity >= need) return true;
  if (need > kMaxCapacity || need <= 0) return false;
  const int size = BufferSize(need);
  if (!ReserveAllows(size + 4096, static_cast<std::size_t>(size))) return false;
  std::uint8_t* buffer = NewBuffer(size);
  if (!buffer) return false;
  std::memcpy(buffer + 1, line.buffer + 1, static_cast<std::size_t>(line.capacity));
  FreeBuffer(line);
  line.buffer = buffer;
  line.capacity = static_cast<std::int16_t>(size - 1);
  return true;
}

bool InsertLineAfter(EditView& view, int n) {
  TextLine* line = NewLine(n);
  if (!line) return false;
  TextLine* cur = view.curLine;
  line->prev = cur;
  line->next = cur->next;
  cur->next = line;
  if (line->next) line->next->prev = line;
  view.curLine = line;
  if (view.row == view.Height()) {
    view.topLine = view.topLine->next;
  } else {
    ++view.row;
  }
  return true;
}

JoinResult JoinNextLine(EditView& view) {
  TextLine* cur = view.curLine;
  TextLine* next = cur->next;
  if (!next) return JoinResult::Joined;
  const int n = std::max(LastNonSpace(*next), 1);
  if (view.col + n > kMaxCapacity) return JoinResult::TooLong;
  if (!GrowLine(*cur, view.col + n)) return JoinResult::NoMemory;
  std::memcpy(cur->buffer + view.col, next->buffer + 1, static_cast<std::size_t>(n));
  cur->next = next->next;
  if (cur->next) cur->next->prev = cur;
  DisposeLine(view, next);
  return JoinResult::Joined;
}

void DisposeLine(EditView& view, TextLine* line) {
  if (line == view.topLine && !line->prev) {
    --view.row;
    if (line == view.curLine) {
      view.curLine = line->next;
      view.row = 1;
    }
    view.topLine = line->next;
  } else if (line == view.topLine) {
    if (line == view.curLine) {
      view.curLine = line->prev;
      view.row = 1;
    }
    view.topLine = line->prev;
  } else if (line == view.curLine) {
    if (!line->next) {
      view.curLine = line->prev;
      --view.row;
    } else {
      view.curLine = line->next;
    }
  } else {
    for (TextLine* p = view.topLine; p && p != view.curLine; p = p->next) {
      if (p != line) continue;
      if (!view.curLine->next) {
        --view.row;
      } else {
        view.curLine = view.curLine->next;
      }
      break;
    }
  }
  FreeLine(line);
}

void FreeLine(TextLine* line) {
  FreeBuffer(*line);
  line->~TextLine();
  ProgramHeap().Free(line, sizeof(TextLine));
}

TextLine* FirstLine(const EditView& view) {
  TextLine* line = view.topLine;
  while (line && line->prev) line = line->prev;
  return line;
}

bool StartText(EditView& view, int screenRows) {
  view = EditView{};
  view.bottom = screenRows - 2;
  TextLine* first = NewLine(16);
  if (!first) return false;
  view.topLine = view.curLine = first;
  return true;
}

// The text must keep a line: the first one is freed last, and only once a
// new blank line has been had; otherwise it is blanked and kept.
void ClearText(EditView& view) {
  TextLine* first = FirstLine(view);
  for (TextLine* line = first->next; line;) {
    TextLine* next = line->next;
    FreeLine(line);
    line = next;
  }
  first->next = nullptr;
  if (TextLine* fresh = NewLine(16)) {
    FreeLine(first);
    first = fresh;
  } else {
    std::memset(first->buffer + 1, ' ', static_cast<std::size_t>(first->capacity));
  }
  view.topLine = view.curLine = first;
  view.row = 1;
  view.col = 1;
}

void FreeText(EditView& view) {
  for (TextLine* line = FirstLine(view); line;) {
    TextLine* next = line->next;
    FreeLine(line);
    line = next;
  }
  view.topLine = view.curLine = nullptr;
}

}  // namespace editor
