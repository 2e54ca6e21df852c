// The window screen: the desktop, then each open window drawn over it.
#include <algorithm>
#include <vector>

#include "platform/env/attributes.h"
#include "platform/env/windows_module.h"

namespace env {

namespace {

struct FrameChars {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr FrameChars kDouble = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr FrameChars kSingle = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};

void PutCell(screen::CellScreen& out, int row, int column, std::uint8_t character, std::uint8_t attribute) {
  if (out.Contains(row, column)) out.At(row, column) = screen::Cell{character, attribute};
}

// " text " centred in the frame row between the corners (0-based screen).
void FrameText(screen::CellScreen& out, int row, int left, int right, std::string_view text, std::uint8_t attribute) {
  const int room = right - left - 1;
  if (text.empty() || room < 3) return;
  std::string shown = " " + std::string(text.substr(0, static_cast<std::size_t>(room - 2))) + " ";
  const int start = left + 1 + (room - static_cast<int>(shown.size())) / 2;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    PutCell(out, row, start + static_cast<int>(i), static_cast<std::uint8_t>(shown[i]), attribute);
  }
}

void DrawFrame(const Window& w, screen::CellScreen& out) {
  const bool strong = w.active && w.TakesInput();
  const FrameChars& f = strong ? kDouble : kSingle;
  const std::uint8_t attribute =
      !w.TakesInput() ? colour::kStatusFrame : (w.active ? colour::kFrameActive : colour::kFrameInactive);
  // 0-based screen places of the frame, one cell around the inside.
  const int top = w.inside.top - 2, bottom = w.inside.bottom, left = w.inside.left - 2, right = w.inside.right;
  for (int c = left + 1; c < right; ++c) {
    PutCell(out, top, c, f.horizontal, attribute);
    PutCell(out, bottom, c, f.horizontal, attribute);
  }
  for (int r = top + 1; r < bottom; ++r) {
    PutCell(out, r, left, f.vertical, attribute);
    PutCell(out, r, right, f.vertical, attribute);
  }
  PutCell(out, top, left, f.topLeft, attribute);
  PutCell(out, top, right, f.topRight, attribute);
  PutCell(out, bottom, left, f.bottomLeft, attribute);
  PutCell(out, bottom, right, f.bottomRight, attribute);
  FrameText(out, top, left, right, w.title, attribute);
  FrameText(out, bottom, left, right, w.footer, attribute);
}

bool InOverlay(const Overlay& o, int column, int row) {
  return column >= o.column && column < o.column + o.width && row >= o.row && row < o.row + o.height;
}

// The window's box on the screen, frame included (0-based places).
bool Covers(const Window& w, int row, int column) {
  const int margin = w.Framed() ? 1 : 0;
  return row >= w.inside.top - 1 - margin && row <= w.inside.bottom - 1 + margin &&
         column >= w.inside.left - 1 - margin && column <= w.inside.right - 1 + margin;
}

// Whether the window's box, frame included, reaches into the screen row.
bool CoversRow(const Window& w, int row, int columns) {
  const int margin = w.Framed() ? 1 : 0;
  return row >= w.inside.top - 1 - margin && row <= w.inside.bottom - 1 + margin &&
         w.inside.right - 1 + margin >= 0 && w.inside.left - 1 - margin < columns;
}

// The longest run of the window's text rows that it shows across the
// screen's whole width with none of `over` in them.
screen::RowSpan OwnRows(const Window& w, const std::vector<const Window*>& over, const screen::CellScreen& out) {
  screen::RowSpan best, run;
  const int last = std::min(out.Rows() - 1, w.inside.bottom - 1);
  for (int r = std::max(0, w.inside.top - 1); r <= last; ++r) {
    const bool own = Covers(w, r, 0) && Covers(w, r, out.Columns() - 1) &&
                     std::none_of(over.begin(), over.end(), [&](const Window* o) { return CoversRow(*o, r, out.Columns()); });
    if (!own) {
      run = {};
      continue;
    }
    if (run.Empty()) run.top = r;
    run.bottom = r;
    if (run.bottom - run.top > best.bottom - best.top) best = run;
  }
  return best;
}

// Whether inner's box, frame included, lies wholly inside outer's.
bool Encloses(const Window& outer, const Window& inner) {
  const int margin = inner.Framed() ? 1 : 0;
  return Covers(outer, inner.inside.top - 1 - margin, inner.inside.left - 1 - margin) &&
         Covers(outer, inner.inside.bottom - 1 + margin, inner.inside.right - 1 + margin);
}

// Whether two windows' boxes, frames included, share a cell.
bool Overlap(const Window& a, const Window& b) {
  const int ma = a.Framed() ? 1 : 0, mb = b.Framed() ? 1 : 0;
  return a.inside.top - ma <= b.inside.bottom + mb && b.inside.top - mb <= a.inside.bottom + ma &&
         a.inside.left - ma <= b.inside.right + mb && b.inside.left - mb <= a.inside.right + ma;
}

}  // namespace

void WindowsModule::DrawWindow(const Window& w, screen::CellScreen& out) const {
  if (w.Framed()) DrawFrame(w, out);
  const std::uint8_t* cells = Cells(w);
  const std::size_t limit = CellCount(w);
  const std::uint8_t blank = TextAttribute(w);
  for (int y = 0; y < w.ViewHeight(); ++y) {
    for (int x = 0; x < w.ViewWidth(); ++x) {
      const int column = w.originColumn + x, row = w.originRow + y;
      screen::Cell cell{' ', blank};
      const std::size_t at = static_cast<std::size_t>(row - 1) * w.columns + static_cast<std::size_t>(column - 1);
      if (cells && column <= w.columns && row <= w.rows && at < limit) {
        cell = screen::Cell{cells[at * 2], cells[at * 2 + 1]};
        if (w.overlay && InOverlay(*w.overlay, column, row)) cell.attribute = w.overlay->attribute;
      }
      PutCell(out, w.inside.top - 1 + y, w.inside.left - 1 + x, cell.character, cell.attribute);
    }
  }
}

bool WindowsModule::ComposedStillHolds() {
  DropOrphans();
  if (!composedOnce_ || stack_.size() != composedWindows_.size()) return false;
  if (composedHeld_ != (held_.empty() ? nullptr : held_.front().get())) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    const Window& w = *stack_[i];
    if (!(w == composedWindows_[i])) return false;
    const std::uint8_t* cells = Cells(w);
    const std::size_t bytes = cells ? CellCount(w) * 2 : 0;
    if (at + bytes > composedCells_.size() || !std::equal(cells, cells + bytes, composedCells_.begin() + at)) return false;
    at += bytes;
  }
  return at == composedCells_.size();
}

void WindowsModule::Compose(screen::CellScreen& out) {
  ComposeStack(out);
  composedHeld_ = held_.empty() ? nullptr : held_.front().get();
  if (!composedHeld_) return;
  DrawWindow(*composedHeld_, out);
  out.cursor.visible = false;
}

void WindowsModule::ComposeStack(screen::CellScreen& out) {
  DropOrphans();
  composedOnce_ = true;
  composedWindows_.clear();
  composedCells_.clear();
  for (const auto& w : stack_) {
    composedWindows_.push_back(*w);
    if (const std::uint8_t* cells = Cells(*w)) composedCells_.insert(composedCells_.end(), cells, cells + CellCount(*w) * 2);
  }
  out.Fill(screen::Cell{colour::kDesktopChar, colour::kDesktop});
  const Window* focus = nullptr;
  for (const auto& w : stack_) {
    if (!w->open || !w->TakesInput()) continue;
    DrawWindow(*w, out);
    focus = w.get();
  }
  std::vector<const Window*> over;  // drawn after the window in use
  for (const auto& w : stack_) {
    if (!w->open || w->TakesInput()) continue;
    DrawWindow(*w, out);
    over.push_back(w.get());
  }
  const std::vector<const Window*> risen = DrawRisen(focus, out);
  const auto focusRisen = std::find(risen.begin(), risen.end(), focus);
  const bool focusOnTop = focus && focusRisen != risen.end();
  if (focusOnTop) over.clear();
  over.insert(over.end(), focusOnTop ? focusRisen + 1 : risen.begin(), risen.end());
  out.scrolling = focus ? OwnRows(*focus, over, out) : screen::RowSpan{};
  fieldCursor_ = focus && focus->editing;
  out.cursor.visible = false;
  if (!focus || !focus->active || focus->cursorHidden) return;
  const auto at = focus->CursorOnScreen();
  if (!at) return;
  out.cursor.row = at->first;
  out.cursor.column = at->second;
  out.cursor.visible = focusOnTop || !CursorUnderStatus(*focus);
}

// The status window shares the bottom rows with many windows. Each window
// that would lose text to it (a frame only does not count) comes up over
// it, the window in use and the others (the "SendFax record" preview beside
// the file list), so that no question, message or preview is hidden; a
// window over one of them comes up with it, to stay on top. Only a window
// that holds the status window whole (the full-screen editor) stays beneath,
// with all under it, and even that comes up while its cursor would lie
// under the status window, so that nobody types blind. Gives the windows
// that came up, in the order drawn.
std::vector<const Window*> WindowsModule::DrawRisen(const Window* focus, screen::CellScreen& out) const {
  std::size_t from = 0;  // nothing under the topmost window that holds a status window rises
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    const Window& w = *stack_[i];
    if (w.open && w.TakesInput() && EnclosesAStatusWindow(w)) from = i;
  }
  std::vector<const Window*> risen;
  for (std::size_t i = from; i < stack_.size(); ++i) {
    const Window& w = *stack_[i];
    if (!w.open || !w.TakesInput()) continue;
    const bool inUse = &w == focus && (w.Asks() || CursorUnderStatus(w));
    const bool losesText = TextUnderStatus(w) && !EnclosesAStatusWindow(w);
    const bool overRisen = std::any_of(risen.begin(), risen.end(), [&](const Window* r) { return Overlap(w, *r); });
    if (!inUse && !losesText && !overRisen) continue;
    DrawWindow(w, out);
    risen.push_back(&w);
  }
  return risen;
}

bool WindowsModule::EnclosesAStatusWindow(const Window& focus) const {
  return std::any_of(stack_.begin(), stack_.end(), [&](const std::unique_ptr<Window>& w) {
    return w->open && !w->TakesInput() && Encloses(focus, *w);
  });
}

// Whether a window that takes no input lies over the window's text area.
bool WindowsModule::TextUnderStatus(const Window& focus) const {
  return std::any_of(stack_.begin(), stack_.end(), [&](const std::unique_ptr<Window>& w) {
    if (!w->open || w->TakesInput()) return false;
    for (int row = focus.inside.top - 1; row <= focus.inside.bottom - 1; ++row)
      for (int column = focus.inside.left - 1; column <= focus.inside.right - 1; ++column)
        if (Covers(*w, row, column)) return true;
    return false;
  });
}

// Whether a window that takes no input lies over the window's cursor.
bool WindowsModule::CursorUnderStatus(const Window& focus) const {
  if (!focus.active || focus.cursorHidden) return false;
  const auto at = focus.CursorOnScreen();
  if (!at) return false;
  return std::any_of(stack_.begin(), stack_.end(), [&](const std::unique_ptr<Window>& w) {
    return w->open && !w->TakesInput() && Covers(*w, at->first, at->second);
  });
}

}  // namespace env
