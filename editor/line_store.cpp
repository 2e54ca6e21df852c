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
bool ReserveAllows(const pc::Heap& heap, int reserveBase, std::size_t allocation) {
  const auto paragraphs = static_cast<std::int16_t>(static_cast<std::int16_t>(reserveBase) / 16);
  const std::size_t largest = heap.MaxAvail();
  if (paragraphs >= 0 && largest <= static_cast<std::size_t>(paragraphs) * 16) return false;
  return largest >= allocation;
}

bool GrowthAllowed(const pc::Heap& heap, int size) { return ReserveAllows(heap, size + 4096, static_cast<std::size_t>(size)); }

std::uint8_t* NewBuffer(pc::Heap& heap, int size) {
  auto* bytes = static_cast<std::uint8_t*>(heap.Allocate(static_cast<std::size_t>(size)));
  if (bytes) std::memset(bytes, ' ', static_cast<std::size_t>(size));
  return bytes;
}

// Whether a new line's buffer of size bytes, grown at once to hold need,
// may be made at its grown size straight away: the heap is left as the two
// steps leave it when the small buffer would fill a hole of its own size,
// which the larger cannot use, and the growth's reserve test comes out the
// same with that hole free.
bool GrowsInPlaceOfSmall(const pc::Heap& heap, int size, int need) {
  return need >= size && need <= kMaxCapacity &&
         heap.FreeBlockFor(static_cast<std::size_t>(size)) == static_cast<std::size_t>(size) &&
         GrowthAllowed(heap, BufferSize(need));
}

}  // namespace

int LastNonSpace(const TextLine& line) {
  for (int p = line.capacity; p >= 1; --p) {
    if (line[p] != ' ') return p;
  }
  return 0;
}

TextLine* NewLine(int n, int need) {
  pc::Heap& heap = ProgramHeap();
  const int size = BufferSize(n);
  if (!ReserveAllows(heap, n + 4128, static_cast<std::size_t>(size))) return nullptr;
  void* record = heap.Allocate(sizeof(TextLine));
  if (!record) return nullptr;
  int made = GrowsInPlaceOfSmall(heap, size, need) ? BufferSize(need) : size;
  std::uint8_t* buffer = NewBuffer(heap, made);
  if (!buffer && made != size) buffer = NewBuffer(heap, made = size);
  if (!buffer) {
    heap.Free(record, sizeof(TextLine));
    return nullptr;
  }
  auto* line = new (record) TextLine{};
  line->buffer = buffer;
  line->capacity = static_cast<std::int16_t>(made - 1);
  return line;
}

bool GrowLine(TextLine& line, int need) {
  if (line.capacity >= need) return true;
  if (need > kMaxCapacity || need <= 0) return false;
  pc::Heap& heap = ProgramHeap();
  const int size = BufferSize(need);
  if (!GrowthAllowed(heap, size)) return false;
  std::uint8_t* buffer = NewBuffer(heap, size);
  if (!buffer) return false;
  std::memcpy(buffer + 1, line.buffer + 1, static_cast<std::size_t>(line.capacity));
  heap.Free(line.buffer, static_cast<std::size_t>(line.capacity) + 1);
  line.buffer = buffer;
  line.capacity = static_cast<std::int16_t>(size - 1);
  return true;
}

bool InsertLineAfter(EditView& view, int n, int need) {
  TextLine* line = NewLine(n, need);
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
  pc::Heap& heap = ProgramHeap();
  heap.Free(line->buffer, static_cast<std::size_t>(line->capacity) + 1);
  line->~TextLine();
  heap.Free(line, sizeof(TextLine));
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

namespace {

// Frees the lines after `line` to the end of the text, the last first: a
// text as a load leaves it lies in the order of its lines, so each block
// then goes back at the top of the heap. The heap ends the same in any order.
void FreeLinesAfter(TextLine* line) {
  TextLine* last = line;
  while (last->next) last = last->next;
  while (last != line) {
    TextLine* prev = last->prev;
    FreeLine(last);
    last = prev;
  }
  line->next = nullptr;
}

}  // namespace

// The text must keep a line: the first one is freed last, and only once a
// new blank line has been had; otherwise it is blanked and kept.
void ClearText(EditView& view) {
  TextLine* first = FirstLine(view);
  FreeLinesAfter(first);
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
  if (TextLine* first = FirstLine(view)) {
    FreeLinesAfter(first);
    FreeLine(first);
  }
  view.topLine = view.curLine = nullptr;
}

}  // namespace editor
