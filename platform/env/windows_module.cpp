/*
 * Keeps the windows in one vector whose order is the stacking order, bottom first, and carries out
 * the calls that define, open, raise and close them. A program names a window by its record's
 * address, which Lookup turns into the module's own Window after sweeping out those whose program
 * has ended. Defining fills in a Window, opening shows and raises it, and closing removes it
 * before the owner's dispose procedure runs. Text stays in the owner's buffer, so its address and
 * usable size are worked out anew through Cells and CellCount.
 */
#include "platform/env/windows_module.h"

#include <algorithm>

#include "platform/env/attributes.h"
#include "platform/env/display.h"
#include "platform/env/keyboard_module.h"

namespace env {

WindowsModule::WindowsModule(Display& display, KeyboardModule& keyboard, bool expandedMemory)
    : display_(display), keyboard_(keyboard), expandedMemory_(expandedMemory) {}

WindowsModule::~WindowsModule() = default;

pc::Machine* WindowsModule::Machine() const {
  if (machine_) return machine_;
  return pc::Machine::HasCurrent() ? &pc::Machine::Current() : nullptr;
}

bool* WindowsModule::DosScreenFlag() { return display_.DosScreenFlag(); }

void WindowsModule::EnterWindowScreen() {
  *display_.DosScreenFlag() = false;
  display_.Present();
}

void WindowsModule::LeaveWindowScreen() {
  *display_.DosScreenFlag() = true;
  display_.Present();
}

// A program that ended without releasing its windows took their records and
// buffers with it: such windows go without a dispose call.
void WindowsModule::DropOrphans() {
  pc::Machine* machine = Machine();
  if (!machine) return;
  const auto& programs = machine->Programs();
  // Windows without a recorded owner stay. Erasing destroys the Window, so a pointer obtained
  // before this sweep may dangle afterwards.
  std::erase_if(stack_, [&](const std::unique_ptr<Window>& w) {
    if (!w->owner) return false;
    return std::none_of(programs.begin(), programs.end(),
                        [&](const std::unique_ptr<pc::ProgramContext>& p) { return p.get() == w->owner; });
  });
}

Window* WindowsModule::Lookup(WindowHandle w) {
  if (!w) return nullptr;
  DropOrphans();
  for (auto& window : stack_) {
    if (window->record == w) return window.get();
  }
  return nullptr;
}

// Unlike Lookup this does not sweep, so it can still give a window whose program has ended.
const Window* WindowsModule::Find(WindowHandle w) const {
  for (const auto& window : stack_) {
    if (w && window->record == w) return window.get();
  }
  return nullptr;
}

std::vector<const Window*> WindowsModule::Stack() const {
  std::vector<const Window*> windows;
  for (const auto& w : stack_) windows.push_back(w.get());
  return windows;
}

std::string WindowsModule::RowText(const Window& w, int row) const {
  const std::uint8_t* cells = Cells(w);
  if (!cells || row < 1 || row > w.rows || static_cast<std::size_t>(row) * w.columns > CellCount(w)) return "";
  std::string text;
  for (int column = 0; column < w.columns; ++column)
    text.push_back(static_cast<char>(cells[2 * (static_cast<std::size_t>(row - 1) * w.columns + column)]));
  // In an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Compares addresses without following w, so it may be asked about a window already destroyed.
bool WindowsModule::Alive(const Window* w) const {
  return std::any_of(stack_.begin(), stack_.end(), [&](const std::unique_ptr<Window>& p) { return p.get() == w; });
}

// Counts cells of two bytes each. For a record of 80 by 500 the 80000 bytes wrap to 14464, leaving
// 7232 cells, so RowText gives row 90 but returns nothing for row 91.
std::size_t WindowsModule::CellCount(const Window& w) {
  const std::size_t cells = static_cast<std::size_t>(w.columns) * static_cast<std::size_t>(w.rows);
  if (!w.record) return std::min(cells, w.ownCells.size() / 2);
  // The owner sized the buffer in 16-bit arithmetic: never reach past that.
  return std::min(cells, static_cast<std::size_t>((cells * 2) & 0xFFFF) / 2);
}

std::uint8_t* WindowsModule::Cells(const Window& w) const {
  if (!w.record) return w.ownCells.empty() ? nullptr : const_cast<std::uint8_t*>(w.ownCells.data());
  pc::Machine* machine = Machine();
  if (!machine || w.cellBuffer == 0) return nullptr;
  if (pc::FarSpace::IsHostAddress(w.cellBuffer)) return static_cast<std::uint8_t*>(machine->Far().Object(w.cellBuffer));
  const std::uint32_t linear = pc::ConventionalMemory::Linear(pc::SegmentOf(w.cellBuffer), pc::OffsetOf(w.cellBuffer));
  // A buffer that would run past the end of conventional memory is refused whole, not clipped.
  if (linear + CellCount(w) * 2 > pc::ConventionalMemory::kSize) return nullptr;
  return machine->Memory().Pointer(pc::SegmentOf(w.cellBuffer), pc::OffsetOf(w.cellBuffer));
}

void WindowsModule::DefineWindow(WindowHandle* handleVariable, std::uint8_t style, std::uint8_t option,
                                 pc::FarPtr cellBuffer, TextArea textArea, Rect rect, std::string_view title) {
  WindowRecord* record = handleVariable ? *handleVariable : nullptr;
  if (!record) return;
  record->columns = textArea.columns;
  record->rows = textArea.rows;
  Window* w = Lookup(record);
  // Defining a known record again reuses its Window at the same stack position, but resets it: it
  // is closed and inactive until opened again.
  if (!w) {
    stack_.push_back(std::make_unique<Window>());
    w = stack_.back().get();
  }
  *w = Window{};
  w->record = record;
  w->handleCopy = record;
  w->style = style;
  w->option = option;
  w->cellBuffer = cellBuffer;
  w->columns = textArea.columns;
  w->rows = textArea.rows;
  w->title = std::string(title);
  // Place reads the style to leave room for a frame, so the style must be set before this.
  w->Place(rect);
  if (pc::Machine* machine = Machine()) {
    w->owner = machine->CurrentProgram();
    w->ownerPsp = w->owner ? w->owner->pspSegment : 0;
  }
}

void WindowsModule::Raise(Window& w) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const std::unique_ptr<Window>& p) { return p.get() == &w; });
  if (it == stack_.end()) return;
  // Moves only this window to the top: raising b in a, b, c gives a, c, b. The Window objects
  // themselves stay put, so pointers to them hold.
  std::rotate(it, it + 1, stack_.end());
}

void WindowsModule::OpenWindow(WindowHandle handle) {
  Window* w = Lookup(handle);
  if (!w) return;
  w->open = true;
  w->active = true;
  Raise(*w);
}

// The erase destroys w, so the record is copied out first and w must not be used afterwards. The
// dispose procedure runs last, when the stack no longer holds the window.
void WindowsModule::Discard(Window& w) {
  WindowRecord* record = w.record;
  std::erase_if(stack_, [&](const std::unique_ptr<Window>& p) { return p.get() == &w; });
  if (!record) return;
  const pc::FarPtr dispose = record->disposeProc;
  pc::Machine* machine = Machine();
  if (dispose == 0 || !machine) return;
  // The owner's dispose procedure gets a handle variable of ours that names
  // the record: the owner's own variable may be gone by now.
  WindowHandle handle = record;
  machine->CallFarProc(dispose, &handle);
}

void WindowsModule::CloseWindow(WindowHandle handle) {
  if (Window* w = Lookup(handle)) Discard(*w);
}

void WindowsModule::ActivateWindow(WindowHandle handle) {
  Window* w = Lookup(handle);
  if (!w) return;
  w->active = true;
  Raise(*w);
}

void WindowsModule::DeactivateWindow(WindowHandle handle) {
  if (Window* w = Lookup(handle)) w->active = false;
}

void WindowsModule::ReleaseOwner(std::uint16_t pspSegment) {
  DropOrphans();
  // Searches afresh from the top each time, because Discard changes the stack and invalidates
  // iterators. Each pass removes one window, so the loop ends.
  for (;;) {
    auto it = std::find_if(stack_.rbegin(), stack_.rend(), [&](const std::unique_ptr<Window>& w) {
      return w->record && w->ownerPsp == pspSegment;
    });
    if (it == stack_.rend()) return;
    Discard(**it);
  }
}

}  // namespace env
