#pragma once
// The editor's text: a doubly linked list of lines on the program's heap,
// each with a space-filled buffer that grows in steps of 16, and the view
// that carries the cursor over it.
#include <cstdint>

namespace editor {

// No line holds more characters than this; a column never passes kMaxColumn.
inline constexpr int kMaxCapacity = 32751;
inline constexpr int kMaxColumn = 32767;

struct TextLine {
  TextLine* next = nullptr;  // nil at the last line
  TextLine* prev = nullptr;  // nil at the first line
  std::uint8_t* buffer = nullptr;  // positions 1..capacity; byte 0 is never used
  std::int16_t capacity = 0;

  std::uint8_t& operator[](int position) { return buffer[position]; }
  std::uint8_t operator[](int position) const { return buffer[position]; }
};

struct EditView {
  bool overwrite = false;
  int top = 0;     // window row just above the first text row
  int bottom = 0;  // window row of the last text row
  int leftMargin = 1;
  int row = 1;  // 1 .. Height()
  int col = 1;  // 1 .. kMaxColumn; may lie past the line's capacity
  TextLine* topLine = nullptr;
  TextLine* curLine = nullptr;
  int hscroll = 1;  // line column shown in the window's first column

  int Height() const { return bottom - top; }
};

// The highest position holding something other than a space; 0 when blank.
int LastNonSpace(const TextLine& line);

// A record and a space-filled buffer for n characters, from the program's
// heap; nil when the heap's reserve test refuses. prev and next are nil.
// need, when given, is what the caller grows the line to at once
// (GrowLine): the buffer may then be had at that size straight away, where
// the heap ends as the two steps would leave it.
TextLine* NewLine(int n, int need = 0);
// Makes capacity >= need; false when need is out of range or refused.
bool GrowLine(TextLine& line, int need);
// Links a new line for n characters below the cursor line and moves the
// cursor onto it, scrolling the view when it was on the last row. need as
// for NewLine.
bool InsertLineAfter(EditView& view, int n, int need = 0);

enum class JoinResult { Joined, TooLong, NoMemory };
// Copies the next line's text into the cursor line at the cursor column and
// removes the next line. Refused joins leave both lines as they were.
JoinResult JoinNextLine(EditView& view);

// Moves the view off a line that has been or is being unlinked, then frees it.
void DisposeLine(EditView& view, TextLine* line);
// Releases a line's buffer and record; nothing else.
void FreeLine(TextLine* line);

// Sets up the view for a screen of screenRows rows, with one blank line.
// False when not even that line can be had.
bool StartText(EditView& view, int screenRows);
// Frees every line and leaves one blank line of capacity 31.
void ClearText(EditView& view);
// Frees every line; the view is left without a text.
void FreeText(EditView& view);

// The first line of the text, reached through prev from the view's top line.
TextLine* FirstLine(const EditView& view);

}  // namespace editor
