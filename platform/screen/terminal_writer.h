#pragma once
// The bytes that bring a terminal from what it shows to the next screen:
// only cells that look different are sent, rows that moved are scrolled,
// a row whose text moved sideways gets cells inserted or deleted, and the
// colours stay as they were left from one update to the next. Where there
// is more than one way, each is written and the shortest kept.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/cell_screen.h"
#include "platform/screen/terminal_codes.h"

namespace screen {

class TerminalWriter {
 public:
  // The terminal is rows x columns; the screen sits in its top-left corner
  // and is never larger.
  TerminalWriter(const TerminalCodes& codes, int rows, int columns);

  // The first call, and the first after Forget, draws all of it.
  std::string Update(const CellScreen& screen);
  // The terminal shows something unknown now, at this size.
  void Forget(int rows, int columns);
  // Text alone on a cleared terminal in its own colours; forgets the rest.
  std::string Message(std::string_view text);
  // The terminal's own colours and cursor back, the cursor on its last row.
  std::string Release() const;

  // A terminal pen (colours -1: the terminal's own).
  struct Pen {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  // One cell of the terminal, as far as it is known.
  struct Seen {
    std::uint8_t character = ' ';
    Pen pen;
    bool known = false;
  };
  // The terminal while the bytes for it are made.
  struct Tube {
    int columns = 0;          // the screen's
    std::vector<Seen> cells;  // the screen's rows x columns
    int row = -1;             // the cursor; -1: not known
    int column = -1;
    std::optional<Pen> pen;  // nothing: not known
    int top = -1;            // the scroll region's rows; -1: not known
    int bottom = -1;
    std::string bytes;
    Seen& At(int r, int c) { return cells[static_cast<std::size_t>(r * columns + c)]; }
    const Seen& At(int r, int c) const { return cells[static_cast<std::size_t>(r * columns + c)]; }
  };

 private:
  enum class CursorLook { Unknown, Hidden, Normal, Block };

  Pen PenOf(std::uint8_t attribute) const { return pens_[attribute]; }
  Pen MakePen(std::uint8_t attribute) const;
  bool LooksAlike(const Seen& seen, const Cell& cell) const;
  std::optional<std::string> Make(Code code, int a = 0, int b = 0) const;

  std::string MoveBytes(const Tube& t, int row, int column) const;
  void MoveTo(Tube& t, int row, int column) const;
  void SetPen(Tube& t, const Pen& pen) const;
  Pen BlankPen(const Tube& t, const Pen& wanted) const;
  void Put(Tube& t, int row, int column, const Cell& cell) const;
  bool EraseRun(Tube& t, const CellScreen& screen, int row, int& column) const;
  void RewriteGap(Tube& t, const CellScreen& screen, int row, int column) const;
  void Blank(Tube& t, int row, int first, int count) const;

  // The order a row's changed cells are written in: left to right, those
  // the pen in use draws first, the last stretch of them first.
  enum class Order { LeftToRight, PenFirst, LastFirst };
  void WriteRow(Tube& t, const CellScreen& screen, int row) const;
  void WriteCells(Tube& t, const CellScreen& screen, int row, int from, int to) const;
  void WritePenFirst(Tube& t, const CellScreen& screen, int row) const;
  void WriteLastFirst(Tube& t, const CellScreen& screen, int row) const;
  void UpdateRow(Tube& t, const CellScreen& screen, int row, Order order) const;
  bool Shifted(const Tube& t, const CellScreen& screen, int row, int first, int last, int by) const;
  void ShiftCells(Tube& t, int row, int column, int by) const;
  void Rows(Tube& t, const CellScreen& screen, Order order) const;
  bool Scroll(Tube& t, const CellScreen& screen) const;
  std::vector<int> RowLooks(const Tube& t, const CellScreen& screen, std::vector<int>& shown) const;
  void SetRegion(Tube& t, int top, int bottom) const;
  std::optional<RowSpan> ScrollingRegion(const CellScreen& screen) const;
  void Redraw(Tube& t, const CellScreen& screen) const;
  void ComeBack(Tube& t, const Tube& start, const Cursor& cursor) const;
  std::size_t Cost(const Tube& t, const Cursor& cursor) const;
  void Change(const CellScreen& screen);
  void PlaceCursor(Tube& t, const Cursor& cursor);
  static Cursor Shown(const CellScreen& screen);
  bool FillsWidth(const Tube& t) const { return columns_ == t.columns; }

  const TerminalCodes& codes_;
  TerminalTraits traits_;
  std::array<bool, static_cast<std::size_t>(Code::kCount)> has_{};
  std::array<Pen, 256> pens_;  // of every attribute, looked up for every cell compared
  int rows_, columns_;  // the terminal's
  int screenRows_ = 0;
  bool known_ = false;
  bool saves_ = false;  // the cursor can be saved and restored
  Tube tube_;
  CursorLook cursor_ = CursorLook::Unknown;
  RowSpan scrolling_;  // the last screen's
};

}  // namespace screen
