#include "platform/screen/terminal_writer.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/text/cp437.h"

namespace screen {

namespace {

// PC colour numbers (blue 1, red 4) as terminals number them (red 1, blue 4).
constexpr int kToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Cells inserted or deleted in one go, at most.
constexpr int kWidestShift = 8;
// Unchanged cells written over rather than moved past, at most.
constexpr int kLongestGap = 8;
// Blanks erased rather than written, at least.
constexpr int kShortestErase = 6;

// What a blank shows: its background, or its foreground when reversed.
int BlankLook(const TerminalWriter::Pen& pen) { return pen.reverse ? 1000 + pen.fg : pen.bg; }

}  // namespace

TerminalWriter::TerminalWriter(const TerminalCodes& codes, int rows, int columns)
    : codes_(codes), traits_(codes.Traits()), rows_(rows), columns_(columns) {
  for (std::size_t a = 0; a < pens_.size(); ++a) pens_[a] = MakePen(static_cast<std::uint8_t>(a));
  for (std::size_t i = 0; i < has_.size(); ++i) has_[i] = !codes_.Make(static_cast<Code>(i), 1, 1).empty();
  // A saved cursor serves only where no other sequence saves it over.
  saves_ = has_[static_cast<std::size_t>(Code::SaveCursor)] && has_[static_cast<std::size_t>(Code::RestoreCursor)];
  const std::string save = codes_.Make(Code::SaveCursor);
  for (std::size_t i = 0; saves_ && i < has_.size(); ++i)
    if (static_cast<Code>(i) != Code::SaveCursor && codes_.Make(static_cast<Code>(i), 1, 2).find(save) != std::string::npos)
      saves_ = false;
}

std::optional<std::string> TerminalWriter::Make(Code code, int a, int b) const {
  if (!has_[static_cast<std::size_t>(code)]) return std::nullopt;
  return codes_.Make(code, a, b);
}

TerminalWriter::Pen TerminalWriter::MakePen(std::uint8_t attribute) const {
  Pen pen;
  const bool sixteen = traits_.colours >= 16;
  if (traits_.colours >= 8) {
    pen.fg = kToTerminal[attribute & 7] + (sixteen && (attribute & 0x08) ? 8 : 0);
    pen.bg = kToTerminal[(attribute >> 4) & 7] + (sixteen && (attribute & 0x80) ? 8 : 0);
  } else {
    // Without colours a light background is drawn reversed.
    pen.reverse = (attribute & 0x70) != 0 && (attribute & 0x07) == 0;
  }
  // Without sixteen colours a bright foreground is drawn bold.
  pen.bold = !sixteen && (attribute & 0x08) != 0;
  return pen;
}

bool TerminalWriter::LooksAlike(const Seen& seen, const Cell& cell) const {
  if (!seen.known || seen.character != cell.character) return false;
  const Pen pen = PenOf(cell.attribute);
  return cell.character == ' ' ? BlankLook(seen.pen) == BlankLook(pen) : seen.pen == pen;
}

// The cheapest way there that the terminal has, from where the cursor is
// known to be (a row or column of -1 is not known).
std::string TerminalWriter::MoveBytes(const Tube& t, int row, int column) const {
  if (t.row == row && t.column == column) return "";
  std::optional<std::string> best = Make(Code::MoveTo, row, column);
  auto consider = [&best](std::optional<std::string> way) {
    if (way && (!best || way->size() < best->size())) best = std::move(way);
  };
  auto join = [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b ? std::optional<std::string>(*a + *b) : std::nullopt;
  };
  // Within the row.
  std::vector<std::optional<std::string>> across;
  if (t.column == column) across.emplace_back("");
  if (t.column >= 0 && column > t.column) across.push_back(Make(Code::Right, column - t.column));
  if (t.column >= 0 && column < t.column) {
    across.push_back(Make(Code::Left, t.column - column));
    if (const auto back = Make(Code::Backspace); back && t.column - column <= 4) {
      std::string s;
      for (int i = column; i < t.column; ++i) s += *back;
      across.emplace_back(s);
    }
  }
  across.push_back(Make(Code::Column, column));
  across.push_back(column == 0 ? Make(Code::Return) : join(Make(Code::Return), Make(Code::Right, column)));
  // Between rows, in the column. A relative move stops at the scroll
  // region's edge when it starts inside it, and a line feed at the
  // region's bottom scrolls.
  std::vector<std::optional<std::string>> down;
  if (t.row == row) down.emplace_back("");
  const bool regionKnown = t.top >= 0;
  if (t.row >= 0 && row > t.row && regionKnown && !(t.row <= t.bottom && row > t.bottom))
    down.push_back(Make(Code::Down, row - t.row));
  if (t.row >= 0 && row < t.row && regionKnown && !(t.row >= t.top && row < t.top))
    down.push_back(Make(Code::Up, t.row - row));
  down.push_back(Make(Code::Row, row));
  if (t.row >= 0 && row == t.row + 1 && column == 0 && (t.column == 0 || traits_.newlineReturns) && regionKnown &&
      t.row != t.bottom && t.row != rows_ - 1)
    consider(std::string("\n"));
  for (const auto& v : down)
    for (const auto& h : across) consider(join(v, h));
  return best.value_or("");
}

void TerminalWriter::MoveTo(Tube& t, int row, int column) const {
  t.bytes += MoveBytes(t, row, column);
  t.row = row;
  t.column = column;
}

void TerminalWriter::SetPen(Tube& t, const Pen& pen) const {
  if (t.pen == pen) return;
  Pen now = t.pen.value_or(Pen{});
  const bool lose = !t.pen || (now.bold && !pen.bold) || (now.reverse && !pen.reverse) ||
                    (pen.fg < 0 && now.fg >= 0) || (pen.bg < 0 && now.bg >= 0);
  if (lose) {
    t.bytes += Make(Code::Reset).value_or("");
    now = Pen{};
  }
  if (pen.bold && !now.bold) t.bytes += Make(Code::Bold).value_or("");
  if (pen.reverse && !now.reverse) t.bytes += Make(Code::Reverse).value_or("");
  if (pen.fg >= 0 && pen.fg != now.fg) t.bytes += Make(Code::Foreground, pen.fg).value_or("");
  if (pen.bg >= 0 && pen.bg != now.bg) t.bytes += Make(Code::Background, pen.bg).value_or("");
  t.pen = pen;
}

// A blank looks the same in any pen of its background: the one in use
// serves when it has that background.
TerminalWriter::Pen TerminalWriter::BlankPen(const Tube& t, const Pen& wanted) const {
  return t.pen && BlankLook(*t.pen) == BlankLook(wanted) ? *t.pen : wanted;
}

void TerminalWriter::Put(Tube& t, int row, int column, const Cell& cell) const {
  // The last cell of a terminal that scrolls when it is written stays as it is.
  if (row == rows_ - 1 && column == columns_ - 1 && traits_.autoMargin && !traits_.newlineGlitch) return;
  Pen pen = PenOf(cell.attribute);
  if (cell.character == ' ') pen = BlankPen(t, pen);
  MoveTo(t, row, column);
  SetPen(t, pen);
  text::AppendUtf8(t.bytes, text::Cp437ToUnicode(cell.character));
  t.At(row, column) = Seen{cell.character, pen, true};
  // After the terminal's last column the cursor waits to wrap: its column
  // is better not relied on.
  t.column = column + 1 < columns_ ? column + 1 : -1;
}

// Blanks made by the terminal itself (erased, scrolled in) take the pen's
// background where the terminal erases in colour.
void TerminalWriter::Blank(Tube& t, int row, int first, int count) const {
  const Pen pen = t.pen.value_or(Pen{});
  const bool known = t.pen && !pen.reverse && (traits_.backColourErase || pen.bg < 0);
  for (int c = first; c < first + count && c < t.columns; ++c) t.At(row, c) = Seen{' ', Pen{-1, pen.bg}, known};
}

// A run of blanks of one look erased in one sequence, where that is shorter.
bool TerminalWriter::EraseRun(Tube& t, const CellScreen& screen, int row, int& column) const {
  const Cell& first = screen.At(row, column);
  const Pen wanted = PenOf(first.attribute);
  if (first.character != ' ' || wanted.reverse || !has_[static_cast<std::size_t>(Code::EraseCells)]) return false;
  if (!traits_.backColourErase && wanted.bg >= 0) return false;
  int end = column;
  while (end < t.columns && screen.At(row, end).character == ' ' &&
         BlankLook(PenOf(screen.At(row, end).attribute)) == BlankLook(wanted))
    ++end;
  while (end > column && LooksAlike(t.At(row, end - 1), screen.At(row, end - 1))) --end;
  const int count = end - column;
  if (count < kShortestErase) return false;
  MoveTo(t, row, column);
  SetPen(t, t.pen && !t.pen->reverse && t.pen->bg == wanted.bg ? *t.pen : wanted);
  t.bytes += *Make(Code::EraseCells, count);
  Blank(t, row, column, count);
  column = end;
  return true;
}

// Unchanged cells between the cursor and the next change are written again
// when that is shorter than moving past them.
void TerminalWriter::RewriteGap(Tube& t, const CellScreen& screen, int row, int column) const {
  if (t.row != row || t.column < 0 || t.column >= column || column - t.column > kLongestGap || !t.pen) return;
  std::string gap;
  for (int c = t.column; c < column; ++c) {
    const Cell& cell = screen.At(row, c);
    const Pen pen = PenOf(cell.attribute);
    if (cell.character == ' ' ? BlankLook(pen) != BlankLook(*t.pen) : pen != *t.pen) return;
    text::AppendUtf8(gap, text::Cp437ToUnicode(cell.character));
  }
  if (gap.size() > MoveBytes(t, row, column).size()) return;
  for (int c = t.column; c < column; ++c) Put(t, row, c, screen.At(row, c));
}

void TerminalWriter::WriteRow(Tube& t, const CellScreen& screen, int row) const { WriteCells(t, screen, row, 0, t.columns); }

// The changed cells of columns [from, to), left to right.
void TerminalWriter::WriteCells(Tube& t, const CellScreen& screen, int row, int from, int to) const {
  for (int c = from; c < to;) {
    if (LooksAlike(t.At(row, c), screen.At(row, c))) {
      ++c;
      continue;
    }
    if (EraseRun(t, screen, row, c)) continue;
    RewriteGap(t, screen, row, c);
    Put(t, row, c, screen.At(row, c));
    ++c;
  }
}

// The changed stretch [first, last] of the row is what the terminal shows
// moved by `by` cells (right when positive).
bool TerminalWriter::Shifted(const Tube& t, const CellScreen& screen, int row, int first, int last, int by) const {
  for (int c = first; c <= last; ++c) {
    const int from = c - by;
    if (from < first || from > last) continue;
    if (!LooksAlike(t.At(row, from), screen.At(row, c))) return false;
  }
  return true;
}

// Cells inserted (by > 0) or deleted at column; what comes in is not known.
void TerminalWriter::ShiftCells(Tube& t, int row, int column, int by) const {
  MoveTo(t, row, column);
  t.bytes += by > 0 ? *Make(Code::InsertCells, by) : *Make(Code::DeleteCells, -by);
  auto begin = t.cells.begin() + row * t.columns;
  auto at = begin + column, end = begin + t.columns;
  if (by > 0) {
    std::move_backward(at, end - by, end);
    std::fill(at, at + by, Seen{});
  } else {
    std::move(at - by, end, at);
    std::fill(end + by, end, Seen{});
  }
}

// The cells the pen in use draws first, then the rest left to right: a row
// with text between frame cells of another colour changes pens once.
void TerminalWriter::WritePenFirst(Tube& t, const CellScreen& screen, int row) const {
  if (!t.pen) return WriteRow(t, screen, row);
  const Pen pen = *t.pen;
  for (int c = 0; c < t.columns;) {
    const Cell& cell = screen.At(row, c);
    const Pen wanted = PenOf(cell.attribute);
    if (LooksAlike(t.At(row, c), cell) || (cell.character == ' ' ? BlankLook(wanted) != BlankLook(pen) : wanted != pen)) {
      ++c;
      continue;
    }
    if (EraseRun(t, screen, row, c)) continue;
    RewriteGap(t, screen, row, c);
    Put(t, row, c, cell);
    ++c;
  }
  WriteRow(t, screen, row);
}

// The row's changed stretches (apart by more than a gap worth writing over),
// the last first, each left to right: the cursor ends nearer the row's
// start, and a stretch at the right edge in the pen in use needs no change
// of pen there and back.
void TerminalWriter::WriteLastFirst(Tube& t, const CellScreen& screen, int row) const {
  const auto alike = [&](int c) { return LooksAlike(t.At(row, c), screen.At(row, c)); };
  for (int end = t.columns; end > 0;) {
    while (end > 0 && alike(end - 1)) --end;
    int start = end;
    for (int gap = 0; start > 0 && gap <= kLongestGap; --start) gap = alike(start - 1) ? gap + 1 : 0;
    while (start < end && alike(start)) ++start;
    WriteCells(t, screen, row, start, end);
    end = start;
  }
}

void TerminalWriter::UpdateRow(Tube& t, const CellScreen& screen, int row, Order order) const {
  int first = 0, last = t.columns - 1;
  while (first < t.columns && LooksAlike(t.At(row, first), screen.At(row, first))) ++first;
  if (first == t.columns) return;
  while (LooksAlike(t.At(row, last), screen.At(row, last))) --last;
  // Inserting pushes cells off the terminal's edge, deleting pulls them in:
  // only where the screen is as wide as the terminal.
  const bool shifts = FillsWidth(t) && has_[static_cast<std::size_t>(Code::InsertCells)] &&
                      has_[static_cast<std::size_t>(Code::DeleteCells)];
  Tube best = t;
  WriteRow(best, screen, row);
  if (order != Order::LeftToRight) {
    Tube trial = t;
    if (order == Order::PenFirst)
      WritePenFirst(trial, screen, row);
    else
      WriteLastFirst(trial, screen, row);
    // On a tie the order asked for: it may leave the cursor nearer its place.
    if (trial.bytes.size() <= best.bytes.size()) best = std::move(trial);
  }
  for (int by = -kWidestShift; shifts && by <= kWidestShift; ++by) {
    if (by == 0 || std::abs(by) > last - first || !Shifted(t, screen, row, first, last, by)) continue;
    Tube trial = t;
    ShiftCells(trial, row, first, by);
    WriteRow(trial, screen, row);
    if (trial.bytes.size() < best.bytes.size()) best = std::move(trial);
  }
  t = std::move(best);
}

void TerminalWriter::Rows(Tube& t, const CellScreen& screen, Order order) const {
  for (int r = 0; r < screen.Rows(); ++r) UpdateRow(t, screen, r, order);
}

// Rows that look alike get the same number: a row of the terminal and a
// row of the screen look alike when every cell does. A terminal row with a
// cell not known looks like nothing (-1).
std::vector<int> TerminalWriter::RowLooks(const Tube& t, const CellScreen& screen, std::vector<int>& shown) const {
  std::map<std::vector<std::uint32_t>, int> numbers;
  std::vector<std::uint32_t> key(static_cast<std::size_t>(t.columns));
  const auto number = [&numbers, &key] { return numbers.try_emplace(key, static_cast<int>(numbers.size())).first->second; };
  // A blank's look is its background alone; the character keeps the two apart.
  const auto look = [](std::uint8_t character, const Pen& pen) {
    const int colours = character == ' ' ? BlankLook(pen) + 1 : (pen.fg + 1) | (pen.bg + 1) << 8;
    return static_cast<std::uint32_t>(character) << 24 | static_cast<std::uint32_t>(colours) << 2 |
           (character == ' ' ? 0u : static_cast<std::uint32_t>(pen.bold) << 1 | static_cast<std::uint32_t>(pen.reverse));
  };
  shown.assign(static_cast<std::size_t>(screen.Rows()), -1);
  for (int r = 0; r < screen.Rows(); ++r) {
    bool known = true;
    for (int c = 0; c < t.columns && known; ++c) {
      const Seen& seen = t.At(r, c);
      known = seen.known;
      key[static_cast<std::size_t>(c)] = look(seen.character, seen.pen);
    }
    if (known) shown[static_cast<std::size_t>(r)] = number();
  }
  std::vector<int> wanted(static_cast<std::size_t>(screen.Rows()));
  for (int r = 0; r < screen.Rows(); ++r) {
    for (int c = 0; c < t.columns; ++c) {
      const Cell& cell = screen.At(r, c);
      key[static_cast<std::size_t>(c)] = look(cell.character, PenOf(cell.attribute));
    }
    wanted[static_cast<std::size_t>(r)] = number();
  }
  return wanted;
}

// The longest stretch of rows the terminal shows a few rows away scrolled
// into place, inside a region of just those rows. False when none helps.
bool TerminalWriter::Scroll(Tube& t, const CellScreen& screen) const {
  const auto has = [this](Code c) { return has_[static_cast<std::size_t>(c)]; };
  // A region scrolls by so many rows at once, or a row at a time by line
  // feeds at its edge (as on the Linux console).
  if (!FillsWidth(t) || !has(Code::ScrollRegion) || !(has(Code::ScrollUp) || has(Code::Index)) ||
      !(has(Code::ScrollDown) || has(Code::ReverseIndex)))
    return false;
  const int rows = screen.Rows();
  std::vector<int> shown;
  const std::vector<int> wanted = RowLooks(t, screen, shown);
  const auto alike = [&](int shownRow, int row) {
    return shown[static_cast<std::size_t>(shownRow)] == wanted[static_cast<std::size_t>(row)];
  };
  int bestBy = 0, bestFirst = 0, bestLast = -1, bestGain = 1;  // a single row is not worth a region
  for (int by = 1 - rows; by < rows; ++by) {
    if (by == 0) continue;
    int first = -1, gain = 0;
    for (int r = std::max(0, -by); r < std::min(rows, rows - by); ++r) {
      if (!alike(r + by, r)) {
        first = -1;
        gain = 0;
        continue;
      }
      if (first < 0) first = r;
      if (!alike(r, r)) ++gain;
      if (gain > bestGain) bestBy = by, bestFirst = first, bestLast = r, bestGain = gain;
    }
  }
  if (bestBy == 0) return false;
  // Rows [top, bottom] move by bestBy; the ones that come in are blank.
  const int top = bestBy > 0 ? bestFirst : bestFirst + bestBy;
  const int bottom = bestBy > 0 ? bestLast + bestBy : bestLast;
  const int count = std::abs(bestBy);
  const int blankFirst = bestBy > 0 ? bottom - count + 1 : top;
  // They come in the background most of them will have.
  std::map<int, int> looks;
  for (int r = blankFirst; r < blankFirst + count; ++r)
    for (int c = 0; c < t.columns; ++c) ++looks[BlankLook(PenOf(screen.At(r, c).attribute))];
  const auto most = std::max_element(looks.begin(), looks.end(), [](auto& a, auto& b) { return a.second < b.second; });
  for (int r = blankFirst; r < blankFirst + count; ++r)
    for (int c = 0; c < t.columns; ++c)
      if (const Pen p = PenOf(screen.At(r, c).attribute); BlankLook(p) == most->first && !p.reverse) {
        SetPen(t, BlankPen(t, p));
        r = blankFirst + count;
        break;
      }
  SetRegion(t, top, bottom);
  // One row goes the way a line feed at the region's edge takes it.
  const Code many = bestBy > 0 ? Code::ScrollUp : Code::ScrollDown;
  const Code one = bestBy > 0 ? Code::Index : Code::ReverseIndex;
  if (has(one) && (count == 1 || !has(many))) {
    MoveTo(t, bestBy > 0 ? bottom : top, 0);
    for (int i = 0; i < count; ++i) t.bytes += *Make(one);
  } else {
    t.bytes += *Make(many, count);
  }
  auto rowAt = [&t](int r) { return t.cells.begin() + r * t.columns; };
  if (bestBy > 0)
    std::move(rowAt(top + count), rowAt(bottom + 1), rowAt(top));
  else
    std::move_backward(rowAt(top), rowAt(bottom + 1 - count), rowAt(bottom + 1));
  for (int r = blankFirst; r < blankFirst + count; ++r) Blank(t, r, 0, t.columns);
  return true;
}

// The region is kept until another is needed; the cursor goes home with it.
void TerminalWriter::SetRegion(Tube& t, int top, int bottom) const {
  if (t.top == top && t.bottom == bottom) return;
  t.bytes += Make(Code::ScrollRegion, top, bottom).value_or("");
  t.top = top;
  t.bottom = bottom;
  t.row = t.column = -1;
}

// The rows the screen says its scrolling moves, where a region of just
// them can be scrolled. Kept set from the first update that has them, a
// scroll there pays for no region.
std::optional<RowSpan> TerminalWriter::ScrollingRegion(const CellScreen& screen) const {
  const RowSpan& rows = screen.scrolling;
  if (rows.top < 0 || rows.bottom <= rows.top || rows.bottom >= screen.Rows() || screen.Columns() != columns_ ||
      !has_[static_cast<std::size_t>(Code::ScrollRegion)])
    return std::nullopt;
  return rows;
}

// From nothing known: the terminal cleared (in the screen's commonest
// background when the screen covers it), then what differs from that.
void TerminalWriter::Redraw(Tube& t, const CellScreen& screen) const {
  Pen pen;
  if (FillsWidth(t) && screen.Rows() == rows_) {
    std::map<int, int> count;
    for (int r = 0; r < screen.Rows(); ++r)
      for (const Cell& cell : screen.Row(r)) {
        const Pen p = PenOf(cell.attribute);
        if (!p.reverse) ++count[p.bg];
      }
    if (!count.empty())
      pen.bg = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    if (pen.bg >= 0 && !traits_.backColourErase) pen.bg = -1;
  }
  SetPen(t, pen);
  const RowSpan region = ScrollingRegion(screen).value_or(RowSpan{0, rows_ - 1});
  SetRegion(t, region.top, region.bottom);
  t.bytes += Make(Code::Clear).value_or("");
  t.row = t.column = 0;
  for (int r = 0; r < screen.Rows(); ++r) Blank(t, r, 0, t.columns);
  Rows(t, screen, Order::LeftToRight);
}

// A cursor that ends where it started, the pen as it was, may go back
// shorter by being saved first and restored last; the pen being the same,
// it does not matter whether the terminal restores that too.
void TerminalWriter::ComeBack(Tube& t, const Tube& start, const Cursor& cursor) const {
  if (!saves_ || start.row < 0 || start.column < 0 || !start.pen || t.pen != start.pen || t.bytes.empty() ||
      !cursor.visible || (cursor.shape & 0x2000) != 0 || cursor.row != start.row || cursor.column != start.column)
    return;
  const std::string save = *Make(Code::SaveCursor), restore = *Make(Code::RestoreCursor);
  if (save.size() + restore.size() >= MoveBytes(t, cursor.row, cursor.column).size()) return;
  t.bytes = save + t.bytes + restore;
  t.row = start.row;
  t.column = start.column;
}

void TerminalWriter::PlaceCursor(Tube& t, const Cursor& cursor) {
  if (!cursor.visible || (cursor.shape & 0x2000) != 0) {
    if (cursor_ != CursorLook::Hidden) t.bytes += Make(Code::HideCursor).value_or("");
    cursor_ = CursorLook::Hidden;
    return;
  }
  MoveTo(t, cursor.row, cursor.column);
  // A cursor that starts at the cell's top scan lines is the block one.
  CursorLook look = ((cursor.shape >> 8) & 0x1F) <= 2 ? CursorLook::Block : CursorLook::Normal;
  if (look == CursorLook::Block && !has_[static_cast<std::size_t>(Code::BlockCursor)]) look = CursorLook::Normal;
  if (look != cursor_) t.bytes += Make(look == CursorLook::Block ? Code::BlockCursor : Code::ShowCursor).value_or("");
  cursor_ = look;
}

// Bytes and the cursor's way back, as the choice between ways counts them.
std::size_t TerminalWriter::Cost(const Tube& t, const Cursor& cursor) const {
  const bool moves = cursor.visible && (cursor.shape & 0x2000) == 0;
  return t.bytes.size() + (moves ? MoveBytes(t, cursor.row, cursor.column).size() : 0);
}

// From what the terminal shows to the screen: the rows written in place or
// scrolled first, in each order of their cells, and where much
// changed, cleared; the shortest kept.
void TerminalWriter::Change(const CellScreen& screen) {
  const Tube start = tube_;
  if (const auto region = ScrollingRegion(screen); region && screen.scrolling != scrolling_)
    SetRegion(tube_, region->top, region->bottom);
  const Cursor cursor = Shown(screen);
  std::optional<Tube> best;
  const auto consider = [&](Tube trial) {
    ComeBack(trial, start, cursor);
    if (!best || Cost(trial, cursor) < Cost(*best, cursor)) best = std::move(trial);
  };
  // The scroll that helps most does not hang on the order the rows are
  // then written in: it is looked for once.
  std::optional<Tube> scrolled = tube_;
  if (!Scroll(*scrolled, screen)) scrolled.reset();
  for (const Order order : {Order::LeftToRight, Order::PenFirst, Order::LastFirst}) {
    Tube inPlace = tube_;
    Rows(inPlace, screen, order);
    consider(std::move(inPlace));
    if (scrolled) {
      Tube trial = *scrolled;
      Rows(trial, screen, order);
      consider(std::move(trial));
    }
  }
  if (best->bytes.size() > static_cast<std::size_t>(screen.Rows() * 8)) {
    Tube cleared = tube_;
    Redraw(cleared, screen);
    consider(std::move(cleared));
  }
  tube_ = std::move(*best);
}

// The screen's cursor, hidden where it lies outside the screen.
Cursor TerminalWriter::Shown(const CellScreen& screen) {
  const Cursor& c = screen.cursor;
  return Cursor{c.row, c.column, c.visible && screen.Contains(c.row, c.column), c.shape};
}

std::string TerminalWriter::Update(const CellScreen& screen) {
  if (!known_ || screen.Rows() != screenRows_ || screen.Columns() != tube_.columns) {
    screenRows_ = screen.Rows();
    Tube fresh;
    fresh.columns = screen.Columns();
    fresh.cells.assign(static_cast<std::size_t>(screen.Rows() * screen.Columns()), Seen{});
    Redraw(fresh, screen);
    tube_ = std::move(fresh);
    known_ = true;
  } else {
    Change(screen);
  }
  scrolling_ = screen.scrolling;
  PlaceCursor(tube_, Shown(screen));
  std::string bytes;
  bytes.swap(tube_.bytes);
  return bytes;
}

void TerminalWriter::Forget(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  known_ = false;
}

std::string TerminalWriter::Message(std::string_view text) {
  known_ = false;
  return Make(Code::Reset).value_or("") + Make(Code::Clear).value_or("") + std::string(text);
}

std::string TerminalWriter::Release() const {
  std::string bytes = Make(Code::Reset).value_or("") + Make(Code::ScrollRegion, 0, rows_ - 1).value_or("");
  if (cursor_ != CursorLook::Normal) bytes += Make(Code::ShowCursor).value_or("");
  bytes += Make(Code::MoveTo, rows_ - 1, 0).value_or("");
  return bytes;
}

}  // namespace screen
