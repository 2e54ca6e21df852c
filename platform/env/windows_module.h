#pragma once
// Windows module 2: the stack of windows, their text areas and frames, the
// composition of the window screen, and the interactive calls that run
// their own key loop (EditField, ChooseLine, AskYesNo).
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/env/env.h"
#include "platform/env/window.h"
#include "platform/pc/machine.h"
#include "platform/screen/cell_screen.h"

namespace env {

class Display;
class KeyboardModule;

class WindowsModule : public WindowOps {
 public:
  WindowsModule(Display& display, KeyboardModule& keyboard, bool expandedMemory);
  ~WindowsModule() override;

  void SetMachine(pc::Machine* machine) { machine_ = machine; }

  void EnterWindowScreen() override;
  void LeaveWindowScreen() override;
  void DefineWindow(WindowHandle* handleVariable, std::uint8_t style, std::uint8_t option, pc::FarPtr cellBuffer,
                    TextArea textArea, Rect rect, std::string_view title) override;
  void OpenWindow(WindowHandle window) override;
  void CloseWindow(WindowHandle window) override;
  void ActivateWindow(WindowHandle window) override;
  void DeactivateWindow(WindowHandle window) override;
  void WriteAt(WindowHandle window, Column column, Row row, std::string_view text) override;
  void GotoAt(WindowHandle window, Column column, Row row) override;
  void ClearWindow(WindowHandle window) override;
  void SetWindowTitle(WindowHandle window, std::string_view title) override;
  void SetWindowFooter(WindowHandle window, std::string_view footer) override;
  std::string EditField(WindowHandle window, Column column, Row row, std::uint16_t width, std::string_view text,
                        std::string_view pad, KeyText& key) override;
  std::string EditFieldEx(WindowHandle window, Column column, Row row, std::uint16_t width, std::uint16_t maxLength,
                          std::string_view text, std::string_view pad, KeyText& key) override;
  void ChooseLine(WindowHandle window, Column column, Row row, std::uint16_t width, std::uint16_t count,
                  std::uint16_t rowStep, std::uint16_t height, std::int16_t& item, KeyText& key) override;
  void ChooseLineEx(WindowHandle window, Column column, Row row, std::uint16_t span, std::uint16_t width,
                    std::uint16_t columnStep, std::uint16_t height, std::int16_t& item, KeyText& key) override;
  bool AskYesNo(std::string_view question) override;
  void ReleaseOwner(std::uint16_t pspSegment) override;
  bool* ExpandedMemoryFlag() override { return &expandedMemory_; }
  bool* DosScreenFlag() override;

  // Draws the desktop and the open windows, bottom first; windows that take
  // no input come above those that do; the first held box over them all.
  // Sets the screen's cursor.
  void Compose(screen::CellScreen& out);

  // Held boxes: a box whose key wait came inside an outside call (a refused
  // hand-over's error box) is kept as it looks, a copy of the environment's
  // own, while its program goes on; the held boxes show one at a time,
  // oldest first, over everything, and the next key pressed at the
  // workstation takes the one shown away. False when no window is open.
  bool HoldTopWindow();
  // The key that takes the shown held box away; false when none shows.
  bool DismissHeldWindow();
  std::size_t HeldWindows() const { return held_.size(); }
  // The held box that shows, if any.
  const Window* ShownHeldWindow() const { return held_.empty() ? nullptr : held_.front().get(); }
  // Nothing that Compose reads has changed since it last ran: the windows,
  // their text areas (which their owners may also write), the programs
  // that own them.
  bool ComposedStillHolds();
  bool CursorUnderStatus(const Window& focus) const;
  bool EnclosesAStatusWindow(const Window& focus) const;
  bool TextUnderStatus(const Window& focus) const;
  // A field is being edited in the window in use: its cursor shows even
  // while a program has hidden the hardware cursor.
  bool FieldCursor() const { return fieldCursor_; }

  // For tests and the host: the windows the module holds, bottom first.
  std::vector<const Window*> Stack() const;
  const Window* Find(WindowHandle w) const;
  // The characters of one text-area row (1-based), trailing blanks cut;
  // empty when the row or the text area is not there.
  std::string RowText(const Window& w, int row) const;

 private:
  struct Choice;
  Window* Lookup(WindowHandle w);
  // The text area's bytes (character, attribute per cell); nullptr once the
  // owner has freed it.
  std::uint8_t* Cells(const Window& w) const;
  static std::size_t CellCount(const Window& w);
  static std::uint8_t TextAttribute(const Window& w);
  bool Alive(const Window* w) const;
  pc::Machine* Machine() const;
  void Raise(Window& w);
  void Discard(Window& w);
  void DropOrphans();
  void PutText(Window& w, int column, int row, std::string_view text, std::uint8_t attribute);
  void RunChoice(Window& w, const Choice& choice, std::int16_t& index, KeyText& key);
  void DrawWindow(const Window& w, screen::CellScreen& out) const;
  void ComposeStack(screen::CellScreen& out);
  std::vector<const Window*> DrawRisen(const Window* focus, screen::CellScreen& out) const;

  Display& display_;
  KeyboardModule& keyboard_;
  pc::Machine* machine_ = nullptr;
  bool expandedMemory_;
  std::vector<std::unique_ptr<Window>> stack_;  // bottom first
  std::deque<std::unique_ptr<Window>> held_;    // oldest first
  bool fieldCursor_ = false;
  // What the last Compose read.
  bool composedOnce_ = false;
  std::vector<Window> composedWindows_;
  std::vector<std::uint8_t> composedCells_;
  const Window* composedHeld_ = nullptr;
};

}  // namespace env
