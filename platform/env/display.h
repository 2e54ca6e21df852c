#pragma once
// The shown screen: the plain DOS screen or the window screen, composed
// afresh and handed to the front end whenever it changed.
#include "platform/bios/cursor.h"
#include "platform/screen/cell_screen.h"
#include "platform/screen/front_end.h"

namespace env {

class DosScreen;
class WindowsModule;

class Display {
 public:
  Display(screen::FrontEnd& frontEnd, bios::CursorState& cursor) : frontEnd_(frontEnd), cursor_(cursor) {}

  void Attach(DosScreen* dos, WindowsModule* windows) {
    dos_ = dos;
    windows_ = windows;
  }
  // The environment's DosScreenFlag: true while the plain DOS screen shows.
  bool* DosScreenFlag() { return &dosShown_; }
  bool DosShown() const { return dosShown_; }

  void Present();
  const screen::CellScreen& Screen() const { return composed_; }
  screen::FrontEnd& FrontEnd() { return frontEnd_; }

 private:
  void Compose();

  screen::FrontEnd& frontEnd_;
  bios::CursorState& cursor_;
  DosScreen* dos_ = nullptr;
  WindowsModule* windows_ = nullptr;
  bool dosShown_ = true;
  screen::CellScreen composed_;
  screen::CellScreen presented_;
  bool presentedOnce_ = false;
  // What the presented screen was composed from, beside the windows.
  bool presentedDos_ = true;
  std::uint16_t presentedShape_ = 0;
  bool presentedHidden_ = false;
};

}  // namespace env
