#include "platform/env/display.h"

#include "platform/env/dos_screen.h"
#include "platform/env/windows_module.h"

namespace env {

namespace {

constexpr std::uint16_t kFieldCursorShape = 0x0607;  // the PC's underline

}  // namespace

void Display::Compose() {
  if (dosShown_ || !windows_) {
    if (dos_) composed_ = dos_->Screen();
  } else {
    windows_->Compose(composed_);
  }
  composed_.cursor.shape = cursor_.Shape();
  // A field being edited shows where the typing goes, even while the
  // program has hidden the hardware cursor (the editor's file dialogs do).
  const bool field = !dosShown_ && windows_ && windows_->FieldCursor();
  if (cursor_.Hidden() && field) composed_.cursor.shape = kFieldCursorShape;
  if (cursor_.Hidden() && !field) composed_.cursor.visible = false;
}

void Display::Present() {
  // An idle workstation composes nothing: the window screen is composed
  // again only when something it is made of changed.
  const bool unchanged = presentedOnce_ && !dosShown_ && !presentedDos_ && windows_ &&
                         cursor_.Shape() == presentedShape_ && cursor_.Hidden() == presentedHidden_ &&
                         windows_->ComposedStillHolds();
  if (unchanged) return;
  presentedDos_ = dosShown_;
  presentedShape_ = cursor_.Shape();
  presentedHidden_ = cursor_.Hidden();
  Compose();
  if (presentedOnce_ && composed_ == presented_) return;
  presented_ = composed_;
  presentedOnce_ = true;
  frontEnd_.Present(presented_);
}

}  // namespace env
